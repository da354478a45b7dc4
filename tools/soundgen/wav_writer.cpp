/*
 * Rounds samples to 16-bit steps, builds the whole WAV image in memory, then writes it to disk in
 * one call.
 */
#include "wav_writer.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>

#include "pcm16.hpp"

namespace sg {

namespace {
// Shifts put the low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void put16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
}  // namespace

std::string wav16_bytes(const std::vector<std::int16_t>& steps, int rate) {
    const auto data_bytes = static_cast<std::uint32_t>(steps.size() * 2);
    const auto r = static_cast<std::uint32_t>(rate);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    // Counts what follows this field, the 44-byte header less 8, plus data: 100 samples give 236.
    put32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, r);
    put32(out, r * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, data_bytes);
    for (std::int16_t x : steps) put16(out, static_cast<std::uint16_t>(x));
    return out;
}

bool write_wav16(const std::string& path, const std::vector<double>& samples, int rate) {
    std::vector<std::int16_t> steps;
    steps.reserve(samples.size());
    for (double x : samples) steps.push_back(pcm16(x));
    const std::string out = wav16_bytes(steps, rate);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes buffered bytes before the state is read, so a failed open, write or flush
    // returns false.
    f.close();
    return static_cast<bool>(f);
}

}  // namespace sg
