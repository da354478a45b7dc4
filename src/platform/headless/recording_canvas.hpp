// recording_canvas.hpp: passes drawing on to another canvas and keeps the texts that
// the frame drew, in world coordinates, for traces and tests.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.hpp"

namespace sb {

struct DrawnText {
    double x, y;
    std::string text;
    TextStyle style;
};

class RecordingCanvas final : public Canvas {
public:
    explicit RecordingCanvas(Canvas& inner) : inner_(inner) {}
    void begin(double cx, double cy) override {
        texts.clear();
        inner_.begin(cx, cy);
    }
    void image(const std::string& name, double x, double y, double opacity) override {
        inner_.image(name, x, y, opacity);
    }
    void text(const TextStyle& style, double x, double y, const std::string& t) override {
        texts.push_back(DrawnText{x, y, t, style});
        inner_.text(style, x, y, t);
    }
    void end() override { inner_.end(); }

    std::vector<DrawnText> texts;  // of the last frame

private:
    Canvas& inner_;
};

}  // namespace sb
