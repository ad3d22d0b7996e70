#pragma once
// The one play/pause button of a compact recitation control row (the mini window): what
// it shows and does for each playback state, and whether a stop button stands beside it.
// It follows the state alone, whatever section is being recited. Pure.
#include "core/services/tts/tts_types.h"

namespace verso {

enum class RecitationButtonAction {
    play,   // play icon and the "read poem" text; recites the poem from the start
    resume, // play icon and the "read poem" text; continues the paused recitation
    pause,  // pause icon and the "pause" text
};

RecitationButtonAction recitationButtonActionFor(PoemPlaybackState state);
// Stop is offered while something plays or is paused.
bool recitationOffersStop(PoemPlaybackState state);

} // namespace verso
