// ads.hpp: the mobile advertising extension. The app calls it and uses nothing it
// returns except the banner's size; it never waits for it.
#pragma once

#include <string>

namespace sb {

class Ads {
public:
    virtual ~Ads() = default;
    virtual void init(const std::string& interstitial_id, const std::string& app_id) = 0;
    virtual void load_interstitial() = 0;
    virtual void show_interstitial() = 0;
    virtual void add_banner(const std::string& banner_id, int size_code) = 0;
    virtual double banner_width() = 0;   // display pixels
    virtual double banner_height() = 0;
    virtual void move_banner(double x, double y) = 0;
};

}  // namespace sb
