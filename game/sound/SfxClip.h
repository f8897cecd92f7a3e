#pragma once
// One entry of the effect table: a label for the author, its number and its clip.

#include <string>

#include "game/sound/Clip.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Fields.h"

struct SfxClip {
    std::string ClipName;
    ::Clip Clip = ::Clip::ButtonClick1;
    platform::AudioClip audioclip;

    void Fields(platform::FieldVisitor& v) {
        v("ClipName", ClipName);
        v("Clip", Clip);
        v("audioclip", audioclip);
    }
};
