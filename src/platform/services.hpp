// services.hpp: the platform services, bundled once where the app is assembled and
// passed by reference from there. No backend is ever asked which one it is.
#pragma once

#include "platform/ads.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/exports.hpp"
#include "platform/links.hpp"
#include "platform/own_sounds.hpp"
#include "platform/prompt.hpp"
#include "platform/storage.hpp"

namespace sb {

struct Services {
    Audio& audio;
    Storage& storage;
    Prompt& prompt;
    Links& links;
    Ads& ads;
    Display& display;
    // Where the saves screen's export goes; none: the platform exports nothing.
    Exports* exports = nullptr;
    // The user's own sounds; null where the host has no files for them.
    OwnSounds* own_sounds = nullptr;
};

}  // namespace sb
