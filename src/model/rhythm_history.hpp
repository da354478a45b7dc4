// rhythm_history.hpp: what outlives a world besides the record: the rhythm as it was
// before the last action that replaced it whole (a reset, a preset, a slot's load, an
// opened link), which UNDO brings back, and a rhythm opened from a link that waits for
// main_r. `resets` keeps the rhythm here before it clears it, since every one of those
// actions starts with it.
//
// The rhythm is kept as its beat code (saves/beat_code.hpp), which carries exactly what
// a slot file holds; the app hands in the coder, so this layer needs no part of saves.
#pragma once

#include <string>

#include "model/global_state.hpp"
#include "platform/world.hpp"

namespace sb {

class RhythmHistory {
public:
    using Coder = std::string (*)(const GlobalState&, const World&);
    // How long UNDO stays up after a replacement, in seconds of the app's own frames.
    static constexpr double kUndoSeconds = 5;

    explicit RhythmHistory(Coder coder) : coder_(coder) {}

    // Called by `resets`, before it clears the rhythm.
    void keep(const GlobalState& g, const World& w) {
        undo_code = coder_(g, w);
        undo_left = kUndoSeconds;
    }
    void forget() {
        undo_code.clear();
        undo_left = 0;
    }
    bool can_undo() const { return !undo_code.empty() && undo_left > 0; }

    std::string undo_code;  // the rhythm before the last replacement, or empty
    double undo_left = 0;   // seconds UNDO is still offered
    std::string opened;     // a code or link to load when main_r opens, or empty

private:
    Coder coder_;
};

}  // namespace sb
