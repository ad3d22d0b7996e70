#pragma once
// The two files of one cached speech result, audio and word timings, written so that
// both appear or neither does: each goes to a temporary file beside its final name
// (the final name plus ".<unique>.tmp"), and only when both are written and flushed are
// they renamed into place, timings first, so that a present MP3 always has its timings.
// On any failure nothing new is left behind. Thread-safe for different results.
#include <filesystem>
#include <string>
#include <string_view>

namespace verso::service {

bool writeSpeechFiles(const std::filesystem::path &mp3Path, std::string_view mp3,
                      const std::filesystem::path &timingsPath, std::string_view timings);

// Both files, whole; false when either is missing, unreadable or empty.
bool readSpeechFiles(const std::filesystem::path &mp3Path, std::string &mp3, const std::filesystem::path &timingsPath,
                     std::string &timings);

} // namespace verso::service
