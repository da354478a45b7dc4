#include "platform/value.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace sb {

std::string format_number(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (v == 0) return "0";  // also folds -0
    std::array<char, 64> buf{};
    if (std::trunc(v) == v && std::fabs(v) < 1e15) {
        auto r = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<long long>(v));
        return std::string(buf.data(), r.ptr);
    }
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
}

}  // namespace sb
