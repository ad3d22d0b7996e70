#pragma once
// espeak-ng in this process: text to PCM plus word events. espeak-ng keeps global
// state and is not thread-safe; calls are serialised by one mutex. Only the speech
// worker process calls this (see speech_synthesizer.h for why).
#include "speech_synthesizer.h"

namespace verso::service {

class SpeechEngine {
public:
    static bool synthesize(std::string_view voiceName, std::string_view utf8Text, SynthesizedSpeech &speech,
                           std::string &error);
};

} // namespace verso::service
