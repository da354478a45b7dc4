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

}  // namespace
