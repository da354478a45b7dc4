// save_slot.hpp: the ten save slots save1_o..save10_o on the saves screen, one class
// with the slot number N. One gesture both ways, counted in held frames, so its length
// in seconds follows the tempo:
//
//   held frames before the release   hold at the release   what happens
//   1..29                            59..31                timer 4: load (next frame)
//   30..58                           30..2                 nothing
//   59 or more                       1 or 0                timer 0 (set in the 59th): the name prompt
//
//   hold     every held frame: hold - 1 unless 0; at 1, timer 0 := 1
//   release  hold > 30: timer 4 := 1; then hold := 60      leave: hold := 60
//   timer 0  prompt "What's your rhythm name?" (empty default), msg := its id, bells
//   prompt   id == msg, OK, text not empty: save<N> := text, timer 1 := 1
//   timer 1  write the slot file; if that fails, save<N> := what the file holds again
//   timer 4  timer 5 := 1; if the file exists: resets, read the file
//   timer 5  every cell whose flag is 1 wears sprt1
//   timer 2  the end of the note on the card (below)
//
// The name is read from the file at creation only (default "Save<N>"). No gesture
// counts as a tap for the advertising.
//
// Beyond the name and the countdown the slot shows, on a card of its own: whether its
// file exists (an empty card, or the saved rhythm's steps in small), and while held,
// a bar of the held frames and a bubble saying what letting go does now. After a tap or
// a save a note on the card says what came of it, for a number of frames: "loaded" (the
// card flashes), "nothing to load", or "NOT SAVED" with the storage's reason, since a
// save that fails must not look like one that worked: the name then goes back to what
// the file holds, and the card shows that file.
#pragma once

#include <string>
#include <utility>

#include "model/context.hpp"
#include "saves/screen.hpp"
#include "saves/places.hpp"
#include "saves/slot_file.hpp"

namespace sb {

// Slots 3..10 draw a '#' of the name as a line break, slots 1 and 2 as '#'.
constexpr bool slot_breaks_at_hash(int n) { return n >= 3; }


// What slot N shows as its name: '#' as a line break where the slot draws it so,
// the first line shortened to the card, the second to the space left of the countdown,
// at most two lines.
std::string shown_slot_name(int n, const Value& name);

class SaveSlot final : public AppElement {
public:
    SaveSlot(Context& c, int n, double x, double y);
    int number() const { return n_; }
    void on_create() override;
    void on_hold() override;
    bool pressable() const override { return true; }
    void on_release() override;
    void on_leave() override;
    void on_timer(int i) override;
    void on_prompt(int id, bool ok, const std::string& text) override;
    void on_draw(Canvas& canvas) override;
    // Its tip, centred over the card, is the widest of what it draws.
    double draw_reach() const override;
    int over_layer() const override;
    void on_draw_over(Canvas& canvas) override;
    Vars vars() const override { return {{"hold", hold}, {"msg", msg}}; }
    HelpEntry help() const override { return {screens::kSaves, "hold to save, tap to load"}; }

    static constexpr double kRest = 60;
    // How long each note stays, in frames (0.8 s and 5 s at 30 frames per second).
    static constexpr int kLoadedFrames = 24, kFailedFrames = 150;
    double hold = kRest;  // frames left of the hold, drawn as the countdown
    double msg = -1;      // the id of the latest prompt this slot opened

    enum class Note { none, loaded, nothing_to_load, not_saved };
    Note note() const { return note_; }
    // A host that keeps the file somewhere else after the save (the page's IndexedDB) says
    // so when that failed: the card says NOT SAVED with the reason, as for a save that
    // could not be written.
    void not_kept(std::string reason) { show_note(Note::not_saved, kFailedFrames, std::move(reason)); }
    // The file may have changed under the slot (another window or tab of the app saved to
    // it): the card and the name read it again, as at creation; not while a hold is under
    // way, nor between a prompt's answer and its save.
    void reread();

private:
    bool has_file();
    void read_file();
    void show_note(Note note, int frames, std::string reason = {});
    void draw_note(Canvas& canvas) const;
    void show_file(bool exists, const SlotPattern& pattern);
    void draw_pattern(Canvas& canvas) const;
    int n_;
    SlotPattern pattern_;  // the file's steps, while it exists
    Note note_ = Note::none;
    std::string reason_;   // why the save failed, in short
};

// Every save slot of the world reads its file again (SaveSlot::reread): the files changed
// under the app, another of its windows or tabs saved.
void reread_save_slots(World& world);

}  // namespace sb
