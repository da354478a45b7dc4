// midi_file.hpp: a Standard MIDI File of drum hits, written as it goes so that memory
// stays flat however long the file is: format 0, one track, every note on channel 10
// (the General MIDI percussion channel). The track's length is patched into its header
// at close, so the file must be seekable.
// Limits: hits come in tick order; a file holds at most 4 GB of events (a day of the
// densest rhythm is a few tens of MB).
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>

namespace sb {

class MidiDrumWriter {
public:
    static constexpr int kTicksPerQuarter = 96;

    MidiDrumWriter() = default;
    ~MidiDrumWriter();  // closes a file left open, without a verdict
    MidiDrumWriter(const MidiDrumWriter&) = delete;
    MidiDrumWriter& operator=(const MidiDrumWriter&) = delete;

    // Starts the file with its track's name and its tempo, in microseconds a quarter note.
    bool open(const std::string& path, const std::string& track_name, uint32_t us_per_quarter, std::string& why);
    // A hit of `note` at `tick` (not before the previous one), lasting `length` ticks.
    void hit(int64_t tick, int note, int velocity, int64_t length);
    // Ends the track at end_tick, or at the last note's end if that is later, and
    // finishes the file. False, with the system's reason, if any of it failed.
    bool close(int64_t end_tick, std::string& why);

private:
    struct Off {
        int64_t tick;
        int note;
    };
    void event_at(int64_t tick);
    void byte(uint8_t b) {
        if (std::fputc(b, f_) == EOF && !error_) error_ = errno ? errno : EIO;
    }
    void put(std::initializer_list<uint8_t> bs) {
        for (uint8_t b : bs) byte(b);
    }
    void flush_offs(int64_t upto);

    std::FILE* f_ = nullptr;
    long track_start_ = 0;  // where the track's data begins, for its length
    int64_t now_ = 0;       // the tick of the last event written
    std::deque<Off> offs_;  // note-offs still to come, in tick order
    int error_ = 0;         // the first failed write's errno
};

}  // namespace sb
