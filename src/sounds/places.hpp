// places.hpp: the sound screen's named places, from the screen's left edge (add
// kSoundScreenX for the world's x). model/places.hpp says how the places are kept.
#pragma once

#include "model/places.hpp"

namespace sb::layout {

// The screen's left edge in the world: the camera's x while it shows.
constexpr double kSoundScreenX = 2560;
// The way to it, on the sequencer screen (go_to_snd_room), and its way back.
constexpr Rect kToSounds = kCornerRight;
constexpr Rect kSoundsBack{16, 80, 160, 80};      // go_to_main_room
// Behind the second play/pause label, which stands at its middle, its top at kTransportChipLabelY.
constexpr Rect kTransportChip{196, 88, 156, 64};
constexpr double kTransportChipLabelY = 110;
constexpr double kSelectorY = 128;
constexpr double kSelectorLabelY = 112;           // where a selector draws its track's label, above its middle
constexpr double kSelectorW = 144, kSelectorH = 84;
constexpr double kSelectorLabelW = kSelectorW - 16;  // a label's lines, each shortened to it
constexpr double kSelectorX[3] = {830, 985, 1140};  // 3390, 3545, 3700 on the world
// Fifty sound buttons, ten a row, grouped by family in the sound table's families.
constexpr int kSoundColumns = 10;
constexpr double kSoundPitchX = 124, kSoundPitchY = 84;
constexpr double kSoundLeft = 20 + kSoundPitchX / 2, kSoundTop = 252;  // the first button's centre
constexpr double kFamilyLegendY = 178;  // the families' names, over the first row
constexpr double kSoundW = 116, kSoundH = 76;
// The user's own sound for the sound tapped last, and the built-in one back: under the
// sounds, either side of the banner, where the sequencer screen has its ways out.
constexpr double kOwnSoundTop = kSoundTop + (kSoundCount / kSoundColumns - 1) * kSoundPitchY + kSoundH / 2 + 6;
constexpr double kOwnSoundH = kBanner.bottom() - kOwnSoundTop - 12;
constexpr Rect kOwnSound{kCornerLeft.x, kOwnSoundTop, kCornerLeft.w, kOwnSoundH};       // own_sound_o
constexpr Rect kBuiltinSound{kCornerRight.x, kOwnSoundTop, kCornerRight.w, kOwnSoundH};  // builtin_sound_o
// What they are doing or did, in up to two lines across the top of the screen, over the
// back button, the transport chip and the track selectors, where nothing else stands.
constexpr Rect kOwnSoundNotice{kSoundsBack.x, 16, kScreenW - 2 * kSoundsBack.x, kSoundsBack.y - 16 - 4};
// The ring round the sound tapped last.
constexpr double kSelectedRing = 6;

}  // namespace sb::layout
