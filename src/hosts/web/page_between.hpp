// page_between.hpp: what the page shows at the display's refreshes between the app's
// frames (app/between_frames.hpp): the playhead carried on by the share of the frame
// that has passed, and a press lit on the controls it reaches from the refresh after the
// finger went down to the end of the frame after the one that takes it (a pad answers in
// that frame, so it never looks unpressed between the finger and the app's own look).
// Nothing of the app runs or changes: the frames, their traces and their pictures are
// what they are without it. The canvas draws only what changed (web_canvas.hpp).
#pragma once

#include <string>
#include <vector>

#include "app/app.hpp"
#include "platform/world.hpp"

namespace sb::web {

class PageBetween {
public:
    // What to draw over the app's last frame.
    struct Look {
        std::string moved;  // the playhead's image, shifted by dx world units
        double dx = 0;
        std::vector<Box> marks;  // touch areas lit, screen units
    };

    // Before each of the app's frames, and at each refresh: lights a press that waits
    // for its frame.
    void take_waiting_press(App& app);
    // After each of the app's frames: the press taken in it stays lit through it and the
    // frame after.
    void after_frame(App& app);
    // The look at a refresh when `fraction` (0 to 1) of the frame after the last one has
    // passed.
    Look look(App& app, double fraction);

private:
    const std::vector<Box>& marks(App& app);

    std::vector<Box> boxes_;
    double x_ = -1, y_ = -1;  // where the press went down
    int frames_ = 0;          // app frames still to show it
    std::string world_;       // the screen and camera it was lit on
    double camera_x_ = 0, camera_y_ = 0;
};

}  // namespace sb::web
