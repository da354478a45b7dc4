// display.hpp: the physical display.
#pragma once

namespace sb {

class Display {
public:
    virtual ~Display() = default;
    virtual double width() = 0;    // pixels
    virtual double height() = 0;
    virtual void set_power_saving(bool on) = 0;
    // Draw every frame straight to the display, with no off-screen surface.
    virtual void set_direct_drawing() = 0;
};

}  // namespace sb
