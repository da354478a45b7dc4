// wav_writer.hpp: 16-bit mono PCM WAV, written byte by byte so the files are identical on
// every platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sg {

// Samples in [-1, 1] (clipped beyond), rounded to the nearest 16-bit step.
bool write_wav16(const std::string& path, const std::vector<double>& samples, int rate);

// The file's bytes for samples already rounded to 16-bit steps (the page, which makes the
// sounds itself, keeps the same files as the desktop's for its exporter).
std::string wav16_bytes(const std::vector<std::int16_t>& steps, int rate);

}  // namespace sg
