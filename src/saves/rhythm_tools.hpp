// rhythm_tools.hpp: what a user does with the rhythm as a whole, beyond the slots:
// bring back the one a reset, a preset, a slot or a link replaced, pass it on as a
// link, and open one from a link.
//
//   undo_o         while the replaced rhythm is kept (about five seconds of frames after
//                  the replacement): shown on the sequencer screen under the grid or on
//                  the saves screen at the top right, whichever the camera shows; none
//                  on the sound screen, and no touch area while hidden.
//                  press: the kept rhythm comes back (steps, places, loop end, sounds,
//                  tempo) while the loop plays on; UNDO goes away. Counts no tap.
//   share_o        saves screen. press: the rhythm's beat code as a link (the page's
//                  address with #beat=CODE) handed to the platform to pass on; the
//                  button says what happened for three seconds. Counts no tap.
//   export_o       saves screen. press: the rhythm's beat code handed to the platform's
//                  exports (a seamless WAV of four loops and a MIDI file); the button
//                  says where they went, or why not, for five seconds. Counts no tap.
//   opened_beat_o  no look. At creation, a code waiting to be opened: timer 4 := 1.
//                  timer 4: the code read; a good one: resets, the rhythm over it,
//                  timer 5 := 1; a bad one: its reason under the grid for five
//                  seconds, nothing changed. timer 5: every cell whose flag is 1 wears
//                  sprt1, as after a slot's load.
#pragma once

#include <string>

#include "model/context.hpp"
#include "saves/screen.hpp"
#include "sequencer/screen.hpp"

namespace sb {

// After a whole rhythm is loaded: the cells whose flags are on wear sprt1, the others sprt0.
void light_cells(const GlobalState& g, World& world);

class UndoButton final : public AppElement {
public:
    UndoButton(Context& c);
    void on_create() override { place(); }
    void on_update() override;
    void on_press() override;
    bool pressable() const override { return true; }
    void on_draw(Canvas& canvas) override;
    int draw_layer() const override;
    // Shown only while a replaced rhythm is kept.
    HelpEntry help() const override {
        return {screens::kSequencer | screens::kSaves, "UNDO, for five seconds after a reset, a preset, a load or an opened link"};
    }

private:
    void place();
};

class ShareButton final : public AppElement {
public:
    ShareButton(Context& c, double x, double y);
    void on_press() override;
    bool pressable() const override { return true; }
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    HelpEntry help() const override { return {screens::kSaves, "a link to the rhythm"}; }

private:
    std::string said_;
};

// What the export button says, on two lines where it says two things: what became of the
// export over the file's name ("Saved to Music/" over "stepbeat beat 1.wav", "Downloaded"
// over it), or what failed over why ("Not exported:" over "no folder"); else one line
// (`head` empty). Each line is shortened to the button's width. `file`: the WAV as the
// export names it (a folder before it or not), "" when none was written.
struct ExportSaidLines {
    std::string head, rest;
};
ExportSaidLines export_said_lines(const std::string& said, const std::string& file);

class ExportButton final : public AppElement {
public:
    ExportButton(Context& c, double x, double y);
    void on_press() override;
    bool pressable() const override { return true; }
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    HelpEntry help() const override { return {screens::kSaves, "the rhythm as a WAV of four loops and a MIDI file"}; }

private:
    std::string said_, file_;
};

class OpenedBeat final : public AppElement {
public:
    explicit OpenedBeat(Context& c);
    void on_create() override;
    void on_timer(int i) override;
    void on_draw(Canvas& canvas) override;
    int draw_layer() const override;

private:
    std::string fault_;
};

}  // namespace sb
