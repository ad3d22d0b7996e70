#include "core/state/recitation_button.h"

namespace verso {

RecitationButtonAction recitationButtonActionFor(PoemPlaybackState state)
{
    switch (state) {
    case PoemPlaybackState::playing: return RecitationButtonAction::pause;
    case PoemPlaybackState::paused: return RecitationButtonAction::resume;
    // While loading the button reads "read poem" again and starts over.
    case PoemPlaybackState::idle:
    case PoemPlaybackState::loading: break;
    }
    return RecitationButtonAction::play;
}

bool recitationOffersStop(PoemPlaybackState state)
{
    return state == PoemPlaybackState::playing || state == PoemPlaybackState::paused;
}

} // namespace verso
