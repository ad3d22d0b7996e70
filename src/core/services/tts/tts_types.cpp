/*
 * Gives each playback state a printable name; toString adds the "PoemPlaybackState." prefix to it.
 */
#include "core/services/tts/tts_types.h"

namespace verso {

QString stateName(PoemPlaybackState state)
{
    switch (state) {
    case PoemPlaybackState::idle:
        return QStringLiteral("idle");
    case PoemPlaybackState::loading:
        return QStringLiteral("loading");
    case PoemPlaybackState::playing:
        return QStringLiteral("playing");
    case PoemPlaybackState::paused:
        return QStringLiteral("paused");
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return QStringLiteral("idle");
}

QString toString(PoemPlaybackState state)
{
    return QStringLiteral("PoemPlaybackState.") + stateName(state);
}

} // namespace verso
