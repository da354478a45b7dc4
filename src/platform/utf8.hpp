// utf8.hpp: reading UTF-8 text that may not be well formed. Names and labels come from
// hand-editable files and a prompt, so any bytes can reach the screen or a trace; every
// canvas, the text metrics and the trace read them through these, so they all agree on
// what a bad sequence is.
//
// A bad sequence is a maximal subpart of an ill-formed one, as Unicode recommends and
// browsers' decoders do: a lead byte with the continuation bytes that fit it so far, or
// one byte that can start nothing (a stray continuation, C0, C1, F5..FF). Overlong forms,
// surrogates and code points above U+10FFFF are ill-formed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sb {

constexpr char32_t kReplacementChar = 0xFFFD;

struct Utf8Char {
    char32_t code = 0;       // the code point, or kReplacementChar when not valid
    std::size_t length = 0;  // bytes taken, at least 1 (0 only at or past the end)
    bool valid = false;
};

// The character starting at s[i].
Utf8Char utf8_at(std::string_view s, std::size_t i);

bool valid_utf8(std::string_view s);

// The longest start of s of at most max_bytes bytes that does not end inside a
// character (it may end inside a bad sequence, which stays as bad).
std::string_view utf8_prefix(std::string_view s, std::size_t max_bytes);

// s with every bad sequence replaced by U+FFFD; well-formed text comes back unchanged.
std::string sanitized_utf8(std::string_view s);

}  // namespace sb
