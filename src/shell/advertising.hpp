// advertising.hpp: the advertisements and the cross-promotion. Three elements drive the
// advertising extension; two buttons open the promoted apps' store pages.
//
//   element                   creation                               timer     frame update
//   load_vid_ads_first_room   init(interstitial_id, ads_app_id),     1: load   -
//   (start-up screen)         timer 1 := 1, adverts := 7
//   show_ads_banner           add the banner (banner_id, size 1),    -         -
//                             move it to the display's bottom centre
//   show_ads_video_eah_5      -                                      0: load   adverts >= 5: show,
//                                                                              adverts := 0, timer 0 := 1
//   promo_1_o, promo_2_o      release over it: open promo_link_1 / promo_link_2; counts nothing
//
// adverts counts the counted taps (the controls add to it in their input handlers, so
// the fifth tap's frame asks for the show). Nothing here asks whether an advertisement
// has loaded or was shown: the count is cleared either way, and the next load follows.
#pragma once

#include "model/context.hpp"
#include "saves/screen.hpp"

namespace sb {

constexpr double kInterstitialThreshold = 5;  // counted taps per full-screen advertisement
constexpr int kBannerSizeCode = 1;            // the extension's code for a standard banner

// load_vid_ads_first_room: prepares the advertising; leaves the tap count at 7 so that
// main_r's first frame asks for a full-screen advertisement.
class AdsSetup final : public AppElement {
public:
    AdsSetup(Context& c, double x, double y) : AppElement(c, "load_vid_ads_first_room", x, y) {}
    void on_create() override;
    void on_timer(int i) override;
};

// show_ads_banner: places the banner once, from the sizes the extension reports right
// after the add; nothing moves or hides it later.
class AdsBanner final : public AppElement {
public:
    explicit AdsBanner(Context& c) : AppElement(c, "show_ads_banner", 0, 0) {}
    void on_create() override;
};

// show_ads_video_eah_5: the interstitial check, every frame, after the input phase.
class AdsInterstitial final : public AppElement {
public:
    explicit AdsInterstitial(Context& c) : AppElement(c, "show_ads_video_eah_5", 0, 0) {}
    void on_update() override;
    void on_timer(int i) override;
};

// promo_1_o, promo_2_o: a release over the button opens its store link, wherever the
// press began; a press that slides off opens nothing. They draw only their images.
class PromoButton final : public AppElement {
public:
    // n: 1 or 2.
    PromoButton(Context& c, int n, double x, double y);
    void on_release() override;
    bool pressable() const override { return true; }
    HelpEntry help() const override { return {screens::kSaves, ""}; }

private:
    int n_;
};

}  // namespace sb
