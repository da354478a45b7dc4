// value.hpp: a field value that is a number or a text, plus the number helpers the
// whole app shares (tolerant equality, plain-decimal formatting).
// A text field read from a save file that lacks its key holds the number 0 and is
// drawn as "0", so text fields are Values rather than strings.
#pragma once

#include <string>
#include <variant>

namespace sb {

// Positions are whole multiples of 16 and compare exactly; only values that are
// stepped by fractions (opacity) go through this.
constexpr double kTolerance = 1e-9;
inline bool nearly_equal(double a, double b) { return (a - b) < kTolerance && (b - a) < kTolerance; }

// Plain decimal: whole numbers without a fraction, a minus sign when negative,
// otherwise the shortest text that reads back as the same double.
std::string format_number(double v);
// The shortest text that reads back as v, as std::to_chars writes it; for standard
// libraries without to_chars for double. v must be finite and not 0.
std::string shortest_decimal(double v);

class Value {
public:
    Value() : v_(0.0) {}
    Value(double d) : v_(d) {}                       // NOLINT: implicit by design
    Value(int i) : v_(static_cast<double>(i)) {}     // NOLINT
    Value(std::string s) : v_(std::move(s)) {}       // NOLINT
    Value(const char* s) : v_(std::string(s)) {}     // NOLINT

    bool is_text() const { return std::holds_alternative<std::string>(v_); }
    bool is_number() const { return !is_text(); }
    double number() const { return is_text() ? 0.0 : std::get<double>(v_); }
    const std::string& text_ref() const { return std::get<std::string>(v_); }
    // What a draw call shows: the text itself, or the number in plain decimal.
    std::string text() const { return is_text() ? std::get<std::string>(v_) : format_number(std::get<double>(v_)); }

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<double, std::string> v_;
};

}  // namespace sb
