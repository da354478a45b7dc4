#include "platform/value.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>

namespace sb {

std::string shortest_decimal(double v) {
    // The fewest significant digits that read back as v, in scientific form first.
    std::array<char, 64> buf{};
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(buf.data(), buf.size(), "%.*e", digits - 1, v);
        if (std::strtod(buf.data(), nullptr) == v) break;
    }
    std::snprintf(buf.data(), buf.size(), "%.*e", digits - 1, v);
    const std::string sci(buf.data());
    // Split "-d.ddde+XX" into sign, digits and exponent, and write the plain form too.
    const size_t e = sci.find('e');
    const bool neg = sci[0] == '-';
    std::string mant;
    for (size_t i = neg ? 1 : 0; i < e; ++i)
        if (sci[i] != '.') mant += sci[i];
    const int exp = std::atoi(sci.c_str() + e + 1);
    // A plain form this long can never be the shorter one (the scientific form has at most 24 characters).
    if (exp > 24 || exp < -24) return sci;
    std::string fixed = neg ? "-" : "";
    const int n = static_cast<int>(mant.size());
    if (exp < 0) {
        fixed += "0." + std::string(static_cast<size_t>(-exp - 1), '0') + mant;
    } else if (exp + 1 >= n) {
        // A whole number in plain form is written with all its exact digits, as printf does.
        std::snprintf(buf.data(), buf.size(), "%.0f", std::fabs(v));
        fixed += buf.data();
    } else {
        fixed += mant.substr(0, static_cast<size_t>(exp + 1)) + "." + mant.substr(static_cast<size_t>(exp + 1));
    }
    // The shorter of the two, the plain one on a tie: what std::to_chars gives.
    return fixed.size() <= sci.size() ? fixed : sci;
}

std::string format_number(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (v == 0) return "0";  // also folds -0
    std::array<char, 64> buf{};
    if (std::trunc(v) == v && std::fabs(v) < 1e15) {
        auto r = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<long long>(v));
        return std::string(buf.data(), r.ptr);
    }
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
#else
    // Some standard libraries (the browser build's) have no to_chars for double.
    return shortest_decimal(v);
#endif
}

}  // namespace sb
