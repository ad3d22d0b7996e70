/*
 * Runs espeak-ng synthesis in the current process and gathers its output into a SynthesizedSpeech.
 * synthesize takes the single mutex, starts the engine on first use, selects the voice, points the
 * file-level collecting pointer at the caller's result and runs espeak_Synth. In synchronous mode
 * espeak-ng hands audio and events to collectAudio during that call, which appends samples, word
 * events and clause ends; the pointer is cleared again before the lock is released.
 */
#include "speech_engine.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace verso::service {

namespace {

std::mutex engineMutex;
bool engineStarted = false;
int engineSampleRate = 0;
// The speech being collected; only touched while engineMutex is held.
SynthesizedSpeech *collecting = nullptr;

// Returning 0 lets espeak-ng go on synthesising. Negative sample positions are clamped to 0; word
// events record their sample, text position and length, END events mark clause ends, and other
// event types are ignored.
int collectAudio(short *wav, int count, espeak_EVENT *events)
{
    if (!collecting)
        return 0;
    if (wav && count > 0)
        collecting->samples.insert(collecting->samples.end(), wav, wav + count);
    for (espeak_EVENT *event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        const auto sample = static_cast<std::uint64_t>(event->sample < 0 ? 0 : event->sample);
        if (event->type == espeakEVENT_WORD) {
            collecting->words.push_back({sample, event->text_position, event->length});
        } else if (event->type == espeakEVENT_END) {
            collecting->clauseEnds.push_back(sample);
        }
    }
    return 0;
}

// Called with engineMutex held.
bool startEngine(std::string &error)
{
    if (engineStarted)
        return true;
    // Synchronous output hands the audio to the callback instead of playing it; the returned
    // sample rate is kept for every later synthesis.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0) {
        error = "espeak-ng could not start (is espeak-ng-data installed?)";
        return false;
    }
    espeak_SetSynthCallback(collectAudio);
    engineSampleRate = rate;
    engineStarted = true;
    return true;
}

} // namespace

bool SpeechEngine::synthesize(std::string_view voiceName, std::string_view utf8Text,
                                   SynthesizedSpeech &speech, std::string &error)
{
    std::lock_guard<std::mutex> lock(engineMutex);
    if (!startEngine(error))
        return false;
    const std::string voice(voiceName);
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        error = "espeak-ng has no voice \"" + voice + "\"";
        return false;
    }
    // Reset before collection so that nothing from an earlier use of `speech` remains.
    speech = SynthesizedSpeech{};
    speech.sampleRate = engineSampleRate;
    const std::string text(utf8Text);
    collecting = &speech;
    // The size passed counts the string's terminating NUL as well.
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    // Waits for the synthesis to finish so every callback has run before the pointer is cleared.
    espeak_Synchronize();
    collecting = nullptr;
    if (result != EE_OK) {
        error = "espeak-ng failed to synthesise the text";
        return false;
    }
    return true;
}

} // namespace verso::service
