// wav_writer.hpp: 16-bit mono PCM WAV, written byte by byte so the files are identical on
// every platform.
#pragma once

#include <string>
#include <vector>

namespace sg {

// Samples in [-1, 1] (clipped beyond), rounded to the nearest 16-bit step.
bool write_wav16(const std::string& path, const std::vector<double>& samples, int rate);

}  // namespace sg
