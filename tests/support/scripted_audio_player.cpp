// Gives AUTOMOC a source to find the header-only player by.
#include "scripted_audio_player.h"
