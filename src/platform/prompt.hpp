// prompt.hpp: the asynchronous name prompt. open() returns a request id at once; the
// answer comes later, between frames, through poll().
#pragma once

#include <string>

namespace sb {

struct PromptResult {
    int id = -1;
    bool ok = false;
    std::string text;
};

// Where an in-window prompt puts its parts, screen units (1280 x 720). The look paints
// the images `prompt_dim` (over the app), `prompt_panel` (the card, its origin at kX, kY)
// and `prompt_empty` (an empty field) to these; the backend hit-tests and writes texts
// by them.
namespace prompt_panel {
constexpr double kX = 280, kY = 150, kW = 720, kH = 300;
constexpr double kFieldX = 320, kFieldY = 250, kFieldW = 640, kFieldH = 60;
constexpr double kButtonY = 364, kButtonW = 200, kButtonH = 76;  // a finger's height on a phone
constexpr double kCancelX = 410, kOkX = 670;
}  // namespace prompt_panel

class Prompt {
public:
    virtual ~Prompt() = default;
    virtual int open(const std::string& question, const std::string& default_answer) = 0;
    // The next answer that has arrived, if any. Called by the engine between frames.
    virtual bool poll(PromptResult& out) = 0;
};

}  // namespace sb
