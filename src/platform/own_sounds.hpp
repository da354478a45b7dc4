// own_sounds.hpp: a user's own sample in place of a built-in sound, asked of the host.
// The host gets the file its own way (a file picker, a file dropped on the window),
// does the file work between frames (checks it by the sound folder's rules, keeps it in
// the user's sound folder under the sound's name), has it played from then on, and
// tells the app the outcome at a later frame. A host that has no files for it leaves
// Services::own_sounds null.
#pragma once

#include <string>

namespace sb {

struct OwnSoundOutcome {
    enum class Kind {
        own,      // the sound plays the user's file now
        builtin,  // the sound plays its built-in sound now
        refused,  // nothing changed: `why`
        unkept,   // the sound plays the user's file (or, with no file, its built-in sound)
                  // now, but the host could not keep that past this visit: `why`
    };
    int asset = -1;
    Kind kind = Kind::refused;
    std::string file;  // the file's own name, without its folder (own, refused, unkept)
    std::string why;   // refused, unkept: why, in a few words for the user ("it is empty")
};

class OwnSounds {
public:
    virtual ~OwnSounds() = default;
    // The user wants a file of their own for `asset` (0..49): the host asks for one.
    // Returns what to tell the user until it comes ("drop a sound file on the window").
    // A new request replaces one still waiting.
    virtual std::string request(int asset) = 0;
    // The built-in sound back for `asset`; the user's file for it goes.
    virtual void restore(int asset) = 0;
    // The next outcome, in the order they came; false when none waits.
    virtual bool poll(OwnSoundOutcome& out) = 0;
};

// How an outcome is listed in a trace's platform calls.
inline std::string describe(const OwnSoundOutcome& o) {
    const std::string who = "snd" + std::to_string(o.asset + 1);
    switch (o.kind) {
        case OwnSoundOutcome::Kind::own: return "own_sound.own " + who + " " + o.file;
        case OwnSoundOutcome::Kind::builtin: return "own_sound.builtin " + who;
        case OwnSoundOutcome::Kind::refused: return "own_sound.refused " + who + " " + o.file + ": " + o.why;
        case OwnSoundOutcome::Kind::unkept: return "own_sound.unkept " + who + " " + o.file + ": " + o.why;
    }
    return {};
}

}  // namespace sb
