#pragma once
// 16-bit mono PCM to an MP3 byte string with LAME (constant bit rate, with an Info
// tag so that players know the exact duration). Thread-safe: each call has its own
// encoder.
#include <cstdint>
#include <string>
#include <vector>

namespace verso::service {

// Returns an empty string when LAME refuses the input format.
std::string encodeMp3(const std::vector<std::int16_t> &samples, int sampleRate);

} // namespace verso::service
