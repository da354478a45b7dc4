/*
 * Streams drum hits into a MIDI file byte by byte. open() writes the header, name and tempo, hit()
 * writes a note-on and queues its note-off in offs_, and close() drains that queue, ends the track
 * and fills in its length. Times are stored as distances from now_, so an event's bytes must
 * directly follow its event_at() call. A failed write does not stop the writing: error_ keeps the
 * first cause and close() reports it.
 */
#include "app/midi_file.hpp"

#include <algorithm>
#include <cstring>

namespace sb {
namespace {

constexpr uint8_t kNoteOn = 0x99, kNoteOff = 0x89;  // channel 10 is 9 on the wire

}  // namespace

MidiDrumWriter::~MidiDrumWriter() {
    if (f_) std::fclose(f_);
}

bool MidiDrumWriter::open(const std::string& path, const std::string& track_name, uint32_t us_per_quarter,
                          std::string& why) {
    if (f_) {
        why = "a file is already open";
        return false;
    }
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) {
        why = std::strerror(errno);
        return false;
    }
    error_ = 0;
    now_ = 0;
    offs_.clear();
    // Header: format 0, one track, ticks per quarter note.
    put({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1});
    byte(kTicksPerQuarter >> 8);
    byte(kTicksPerQuarter & 0xFF);
    put({'M', 'T', 'r', 'k', 0, 0, 0, 0});  // the length comes at close
    track_start_ = std::ftell(f_);
    // 127 is the most that fits a one-byte variable-length quantity; a longer name is cut.
    const size_t name_len = std::min<size_t>(track_name.size(), 127);
    event_at(0);
    put({0xFF, 0x03});
    byte(static_cast<uint8_t>(name_len));
    for (size_t i = 0; i < name_len; ++i) byte(static_cast<uint8_t>(track_name[i]));
    event_at(0);
    put({0xFF, 0x51, 0x03});
    // Three bytes, high one first: 500000 (120 beats a minute) goes out as 07 A1 20.
    byte(static_cast<uint8_t>(us_per_quarter >> 16));
    byte(static_cast<uint8_t>(us_per_quarter >> 8));
    byte(static_cast<uint8_t>(us_per_quarter));
    return true;
}

// The delta time from the last event, as a variable-length quantity.
void MidiDrumWriter::event_at(int64_t tick) {
    // A tick before now_ gives a delta of 0 and leaves now_ alone, so time never runs backwards.
    uint64_t delta = static_cast<uint64_t>(std::max<int64_t>(0, tick - now_));
    now_ = std::max(now_, tick);
    uint8_t bytes[10];
    int n = 0;
    // Seven bits at a time, lowest first, then sent in reverse, with 0x80 on each byte but the
    // last sent: 200 is collected as 48, 81 and written as 81 48.
    bytes[n++] = static_cast<uint8_t>(delta & 0x7F);
    while ((delta >>= 7) != 0) bytes[n++] = static_cast<uint8_t>(0x80 | (delta & 0x7F));
    while (n > 0) byte(bytes[--n]);
}

// Note-offs up to a tick go before anything that starts at it, so that a note ending
// where the same note starts again never swallows the new one.
void MidiDrumWriter::flush_offs(int64_t upto) {
    while (!offs_.empty() && offs_.front().tick <= upto) {
        event_at(offs_.front().tick);
        byte(kNoteOff);
        byte(static_cast<uint8_t>(offs_.front().note));
        byte(0);
        offs_.pop_front();
    }
}

void MidiDrumWriter::hit(int64_t tick, int note, int velocity, int64_t length) {
    if (!f_) return;
    flush_offs(tick);
    event_at(tick);
    byte(kNoteOn);
    byte(static_cast<uint8_t>(note & 0x7F));
    byte(static_cast<uint8_t>(std::clamp(velocity, 1, 127)));
    // At least one tick long, so that the note-off falls after its note-on. upper_bound puts it
    // behind others of the same tick, which keeps offs_ sorted for flush_offs().
    const Off off{tick + std::max<int64_t>(1, length), note & 0x7F};
    offs_.insert(std::upper_bound(offs_.begin(), offs_.end(), off,
                                  [](const Off& a, const Off& b) { return a.tick < b.tick; }),
                 off);
}

bool MidiDrumWriter::close(int64_t end_tick, std::string& why) {
    if (!f_) {
        why = "no file is open";
        return false;
    }
    flush_offs(INT64_MAX);
    // After the flush now_ is at least the last note's end, so the track cannot end before it.
    event_at(std::max(end_tick, now_));
    put({0xFF, 0x2F, 0x00});
    const long end = std::ftell(f_);
    const auto length = static_cast<uint64_t>(end - track_start_);
    if (end < 0 || length > 0xFFFFFFFFu) {
        if (!error_) error_ = end < 0 ? errno : EFBIG;
    } else if (std::fseek(f_, track_start_ - 4, SEEK_SET) != 0) {
        if (!error_) error_ = errno;
    } else {
        for (int shift : {24, 16, 8, 0}) byte(static_cast<uint8_t>(length >> shift));
    }
    // Buffered bytes may fail only here or in fclose, so both results count towards the verdict.
    if (std::fflush(f_) != 0 && !error_) error_ = errno;
    if (std::fclose(f_) != 0 && !error_) error_ = errno;
    f_ = nullptr;
    if (error_) {
        why = std::strerror(error_);
        return false;
    }
    return true;
}

}  // namespace sb
