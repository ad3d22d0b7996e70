#pragma once
// Word timings of one synthesis: when each word of the text starts in the audio, how
// long it lasts and how it is spelled in the text.
#include "speech_synthesizer.h"

#include <string>
#include <string_view>
#include <vector>

namespace verso::service {

struct WordTiming {
    long long startMs = 0;
    long long durationMs = 1;  // at least 1
    std::string word;          // cut from the text exactly as it stands there
};

// Words in time order. espeak-ng reports several events for one written word (a
// number read as "nineteen ninety-nine"); those fold into the first, which then lasts
// until the next written word. Events that cut out only white space are dropped.
std::vector<WordTiming> wordTimings(std::string_view utf8Text, const SynthesizedSpeech &speech);

// {"timings":[{"t":ms,"d":ms,"s":"word"},…]}
std::string timingsJson(const std::vector<WordTiming> &timings);

} // namespace verso::service
