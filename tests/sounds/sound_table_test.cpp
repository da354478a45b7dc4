// The asset naming rule that traces, the loader and the generator all take from
// sound_table.hpp.
#include "sounds/sound_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(AssetName, FollowsTheRowNumberAndNamesTheChime) {
    struct Case {
        int asset;
        std::string_view name;
    };
    for (const Case c : {Case{0, "snd1"}, Case{8, "snd9"}, Case{9, "snd10"}, Case{48, "snd49"},
                         Case{49, "snd50"}, Case{sb::kBells, "bells"}, Case{-1, ""}, Case{sb::kAssetCount, ""}}) {
        SCOPED_TRACE(c.asset);
        EXPECT_EQ(sb::asset_name(c.asset), c.name);
    }
}

TEST(SoundTable, LabelsAndAssetNamesAreUnique) {
    std::set<std::string_view> labels, names;
    for (const sb::SoundRow& row : sb::kSoundTable) {
        EXPECT_FALSE(row.label.empty());
        labels.insert(row.label);
    }
    for (int a = 0; a < sb::kAssetCount; ++a) names.insert(sb::asset_name(a));
    EXPECT_EQ(labels.size(), sb::kSoundTable.size());
    EXPECT_EQ(names.size(), static_cast<std::size_t>(sb::kAssetCount));
}

// A MIDI export is played by any General MIDI kit: every sound sits on a percussion key,
// and the kit's named drums are where a drummer looks for them.
TEST(SoundTable, EverySoundHasAGeneralMidiDrumKey) {
    for (const sb::SoundRow& row : sb::kSoundTable) {
        SCOPED_TRACE(std::string(row.label));
        EXPECT_GE(row.gm_note, 35);
        EXPECT_LE(row.gm_note, 81);
        const auto starts = [&](std::string_view p) { return row.label.substr(0, p.size()) == p; };
        if (starts("kick")) {
            EXPECT_TRUE(row.gm_note == 35 || row.gm_note == 36);
        }
        if (starts("clap")) {
            EXPECT_EQ(row.gm_note, 39);
        }
    }
    struct Named {
        std::string_view label;
        int note;
    };
    for (const Named n : {Named{"kick1", 36}, Named{"snare", 38}, Named{"hihat", 42}, Named{"hish2", 46},
                          Named{"crash1", 49}, Named{"ride", 51}}) {
        bool found = false;
        for (const sb::SoundRow& row : sb::kSoundTable)
            if (row.label == n.label) {
                found = true;
                EXPECT_EQ(row.gm_note, n.note) << n.label;
            }
        EXPECT_TRUE(found) << n.label;
    }
}

}  // namespace
