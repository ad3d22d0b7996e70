/*
 * Keeps one process-wide player factory. create calls it, or gives nullptr when none was
 * registered or an empty one was set.
 */
#include "core/platform/audio_player.h"

namespace verso {

namespace {
AudioPlayer::Factory &registeredFactory()
{
    static AudioPlayer::Factory factory;
    return factory;
}
} // namespace

void AudioPlayer::setFactory(Factory factory)
{
    registeredFactory() = std::move(factory);
}

std::unique_ptr<AudioPlayer> AudioPlayer::create()
{
    const Factory &factory = registeredFactory();
    return factory ? factory() : nullptr;
}

} // namespace verso
