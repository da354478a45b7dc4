#include "sounds/sound_table.hpp"

#include <cmath>

#include "platform/audio.hpp"

namespace sb {

const std::array<SoundRow, 50> kSoundTable = {{
    SoundRow{"clap1", "snd1", "snd1_o"},  // 0
    SoundRow{"clap2", "snd2", "snd2_o"},  // 1
    SoundRow{"drum1", "snd3", "snd3_o"},  // 2
    SoundRow{"drum2", "snd4", "snd4_o"},  // 3
    SoundRow{"drum3", "snd5", "snd5_o"},  // 4
    SoundRow{"drum4", "snd6", "snd6_o"},  // 5
    SoundRow{"drum5", "snd7", "snd7_o"},  // 6
    SoundRow{"drum6", "snd8", "snd8_o"},  // 7
    SoundRow{"drum7", "snd9", "snd9_o"},  // 8
    SoundRow{"nock1", "snd10", "snd10_o"},  // 9
    SoundRow{"nock2", "snd11", "snd11_o"},  // 10
    SoundRow{"shik1", "snd12", "snd12_o"},  // 11
    SoundRow{"tab1", "snd13", "snd13_o"},  // 12
    SoundRow{"tab2", "snd14", "snd14_o"},  // 13
    SoundRow{"tab3", "snd15", "snd15_o"},  // 14
    SoundRow{"tab4", "snd16", "snd16_o"},  // 15
    SoundRow{"tab5", "snd17", "snd17_o"},  // 16
    SoundRow{"tab6", "snd18", "snd18_o"},  // 17
    SoundRow{"tab7", "snd19", "snd19_o"},  // 18
    SoundRow{"tab8", "snd20", "snd20_o"},  // 19
    SoundRow{"tab9", "snd21", "snd21_o"},  // 20
    SoundRow{"tamb1", "snd22", "snd22_o"},  // 21
    SoundRow{"tamb2", "snd23", "snd23_o"},  // 22
    SoundRow{"tamb3", "snd24", "snd24_o"},  // 23
    SoundRow{"tamb4", "snd25", "snd25_o"},  // 24
    SoundRow{"tamb5", "snd26", "snd26_o"},  // 25
    SoundRow{"tamb6", "snd27", "snd27_o"},  // 26
    SoundRow{"tamb7", "snd28", "snd28_o"},  // 27
    SoundRow{"tr1", "snd29", "snd29_o"},  // 28
    SoundRow{"tr2", "snd30", "snd30_o"},  // 29
    SoundRow{"clap4", "snd31", "snd31_o"},  // 30
    SoundRow{"clap5", "snd32", "snd32_o"},  // 31
    SoundRow{"crash1", "snd33", "snd33_o"},  // 32
    SoundRow{"dom", "snd34", "snd34_o"},  // 33
    SoundRow{"eff1", "snd35", "snd35_o"},  // 34
    SoundRow{"hihat", "snd36", "snd36_o"},  // 35
    SoundRow{"hish2", "snd37", "snd37_o"},  // 36
    SoundRow{"kick1", "snd38", "snd38_o"},  // 37
    SoundRow{"kick2", "snd39", "snd39_o"},  // 38
    SoundRow{"kick3", "snd40", "snd40_o"},  // 39
    SoundRow{"kick4", "snd41", "snd41_o"},  // 40
    SoundRow{"kick5", "snd42", "snd42_o"},  // 41
    SoundRow{"kick6", "snd43", "snd43_o"},  // 42
    SoundRow{"kick7", "snd44", "snd44_o"},  // 43
    SoundRow{"ride", "snd45", "snd45_o"},  // 44
    SoundRow{"shik", "snd46", "snd46_o"},  // 45
    SoundRow{"shot", "snd47", "snd47_o"},  // 46
    SoundRow{"snare", "snd48", "snd48_o"},  // 47
    SoundRow{"tik1", "snd49", "snd49_o"},  // 48
    SoundRow{"tik2", "snd50", "snd50_o"},  // 49
}};

std::string_view asset_name(int asset) {
    if (asset == kBells) return "bells";
    if (asset >= 0 && asset < kSoundCount) return kSoundTable[static_cast<size_t>(asset)].asset;
    return "";
}

bool sound_index_valid(double index) {
    return index >= 0 && index < kSoundCount && std::floor(index) == index;
}

}  // namespace sb
