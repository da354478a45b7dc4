#include "platform/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace sb {

namespace {

// tanh(z) for z >= 0 from + - * / and exact scalings alone: the C library's tanhf differs
// between hosts in its last bit (glibc's and the page's), and the page's export must be
// the desktop's byte for byte. e^-2z = 2^-k e^-r with |r| <= ln2 / 2, whose series to
// r^13 is within 1e-16; the result, in double, is then rounded once to float.
double portable_tanh(double z) {
    if (z > 20) return 1;
    constexpr double kLn2 = 0.6931471805599453;
    const double x = 2 * z;
    const double k = static_cast<double>(static_cast<long long>(x / kLn2 + 0.5));
    const double r = x - k * kLn2;
    double term = 1, e = 1;
    for (int n = 1; n <= 13; ++n) {
        term = term * -r / n;
        e += term;
    }
    const double em2z = std::ldexp(e, -static_cast<int>(k));  // e^-2z
    return (1 - em2z) / (1 + em2z);
}

}  // namespace

float soft_limit(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    // tanh keeps the slope continuous at the knee, so limiting never clicks.
    const float t = static_cast<float>(portable_tanh(static_cast<double>((a - kKnee) / (1.0f - kKnee))));
    const float y = kKnee + (1.0f - kKnee) * t;
    return x < 0 ? -y : y;
}

template <class T>
bool Mixer::Ring<T>::push(T v) {
    const size_t t = tail.load(std::memory_order_relaxed);
    const size_t next = (t + 1) % slots.size();
    if (next == head.load(std::memory_order_acquire)) return false;
    slots[t] = v;
    tail.store(next, std::memory_order_release);
    return true;
}

template <class T>
bool Mixer::Ring<T>::pop(T& v) {
    const size_t h = head.load(std::memory_order_relaxed);
    if (h == tail.load(std::memory_order_acquire)) return false;
    v = slots[h];
    head.store((h + 1) % slots.size(), std::memory_order_release);
    return true;
}

Mixer::Mixer(int sample_rate, int channels) : rate_(sample_rate), channels_(channels) {
    voices_.reserve(2 * kMaxVoices);
    sum_.resize(4096);
}

// The device is closed by now: whatever either side still holds goes.
Mixer::~Mixer() {
    for (Samples* s : sounds_) delete s;
    Swap w{};
    while (swaps_.pop(w)) delete w.data;
    Samples* s = nullptr;
    while (freed_.pop(s)) delete s;
    for (size_t i = 0; i < retired_count_; ++i) delete retired_[i];
}

void Mixer::set_sound(int id, std::vector<float> samples) {
    if (id < 0) return;
    if (static_cast<size_t>(id) >= sounds_.size()) sounds_.resize(static_cast<size_t>(id) + 1, nullptr);
    Samples*& slot = sounds_[static_cast<size_t>(id)];
    delete slot;
    slot = new Samples(std::move(samples));
}

bool Mixer::replace_sound(int id, std::vector<float> samples) {
    collect();
    // Only ids the table has: growing it would move it under the callback.
    if (id < 0 || static_cast<size_t>(id) >= sounds_.size() || swaps_out_ >= kSwapSlots) return false;
    auto data = std::make_unique<Samples>(std::move(samples));
    if (!swaps_.push(Swap{id, data.get()})) return false;
    data.release();
    ++swaps_out_;
    return true;
}

void Mixer::collect() {
    Samples* s = nullptr;
    while (freed_.pop(s)) {
        delete s;
        --swaps_out_;
    }
}

// Callback side. At most kSwapSlots replacements are out at once (replace_sound counts
// them until their old data is freed), so retired_ always has room for the old data.
void Mixer::take_swaps() {
    Swap w{};
    while (retired_count_ < retired_.size() && swaps_.pop(w)) {
        Samples*& slot = sounds_[static_cast<size_t>(w.id)];
        retired_[retired_count_++] = slot;  // may be null: nothing to free then, but it still counts
        slot = w.data;
    }
}

// Callback side, after the voices that ended are gone: old data that no voice plays
// goes back to the frame loop.
void Mixer::give_back_unplayed() {
    size_t keep = 0;
    for (size_t i = 0; i < retired_count_; ++i) {
        Samples* s = retired_[i];
        const bool playing =
            s && std::any_of(voices_.begin(), voices_.end(), [s](const Voice& v) { return v.data == s; });
        if (playing || !freed_.push(s)) retired_[keep++] = s;
    }
    retired_count_ = keep;
}

bool Mixer::play(int id, int64_t start) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t next = (tail + 1) % kQueueSize;
    if (next == head_.load(std::memory_order_acquire)) {
        lost_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    queue_[tail] = Play{id, start};
    tail_.store(next, std::memory_order_release);
    return true;
}

void Mixer::take_plays(int64_t now) {
    size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    for (; head != tail; head = (head + 1) % kQueueSize) {
        const Play p = queue_[head];
        if (p.id < 0 || static_cast<size_t>(p.id) >= sounds_.size()) continue;
        const Samples* data = sounds_[static_cast<size_t>(p.id)];
        if (!data || data->empty()) continue;
        int64_t start = p.start;
        if (start < now) {
            late_.fetch_add(1, std::memory_order_relaxed);
            start = now;
        }
        if (voices_.size() - fading_ == kMaxVoices) make_room(now);
        voices_.push_back(Voice{data, start});
        started_.fetch_add(1, std::memory_order_relaxed);
    }
    head_.store(head, std::memory_order_release);
}

// Callback side, at the cap: the oldest voice that is not fading yet goes. One that has
// not started is taken out whole; one that sounds fades out from `now`, since a voice
// stopped dead mid-sound is a click. With the fading half of the table full, the oldest
// fading voice stops at once (it is part way down already).
void Mixer::make_room(int64_t now) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    const auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.fade_at == kNoFade; });
    if (oldest->start >= now) {
        voices_.erase(oldest);
        return;
    }
    if (fading_ == kMaxVoices) {
        voices_.erase(std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.fade_at != kNoFade; }));
        --fading_;
    }
    // The erase above may have moved it.
    std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.fade_at == kNoFade; })->fade_at = now;
    ++fading_;
}

// Callback side: n frames of output times the gain, which moves by 1/kDropFade a frame
// toward 0 (hushed) or 1; every step exact.
void Mixer::ramp_gain(float* o, size_t n, bool hush) {
    const auto ch = static_cast<size_t>(channels_);
    for (size_t i = 0; i < n; ++i) {
        gain_ = hush ? std::max(0.0f, gain_ - 1.0f / kDropFade) : std::min(1.0f, gain_ + 1.0f / kDropFade);
        for (size_t c = 0; c < ch; ++c) o[i * ch + c] *= gain_;
    }
}

void Mixer::mix(float* out, size_t frames) {
    const int64_t t0 = time_.load(std::memory_order_relaxed);
    const bool hush = hush_.load(std::memory_order_acquire);
    // Replacements first: a play handed over after a replacement uses the new data.
    take_swaps();
    take_plays(t0);
    // Large device buffers are rendered in pieces that fit the scratch buffer.
    size_t done = 0;
    while (done < frames) {
        const size_t n = std::min(frames - done, sum_.size());
        const int64_t b0 = t0 + static_cast<int64_t>(done);
        std::fill(sum_.begin(), sum_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
        for (const Voice& v : voices_) {
            const int64_t from = std::max<int64_t>(v.start, b0);
            const int64_t to = std::min<int64_t>(v.end(), b0 + static_cast<int64_t>(n));
            const float* src = v.data->data() + (from - v.start);
            float* dst = sum_.data() + (from - b0);
            const int64_t fade_from = std::clamp(v.fade_at, from, std::max(from, to)) - from;
            for (int64_t i = 0; i < fade_from; ++i) dst[i] += src[i];
            // The fade: a gain from 1 down by 1/kDropFade a sample, each step exact.
            for (int64_t i = fade_from; i < to - from; ++i)
                dst[i] += src[i] * (static_cast<float>(v.fade_at + kDropFade - (from + i)) * (1.0f / kDropFade));
        }
        float* o = out + done * static_cast<size_t>(channels_);
        if (channels_ == 2) {
            // The gain for every sample in one pass, then the knee only where it is passed.
            float* sum = sum_.data();
            for (size_t i = 0; i < n; ++i) o[2 * i] = o[2 * i + 1] = sum[i] * kMixGain;
            for (size_t i = 0; i < n; ++i)
                if (std::fabs(o[2 * i]) > kKnee) o[2 * i] = o[2 * i + 1] = soft_limit(o[2 * i]);
        } else {
            for (size_t i = 0; i < n; ++i) {
                const float s = soft_limit(sum_[i] * kMixGain);
                for (int c = 0; c < channels_; ++c) *o++ = s;
            }
        }
        if (hush || gain_ != 1) ramp_gain(out + done * static_cast<size_t>(channels_), n, hush);
        done += n;
    }
    silent_.store(hush && gain_ == 0, std::memory_order_release);
    const int64_t t1 = t0 + static_cast<int64_t>(frames);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [t1](const Voice& v) { return v.end() <= t1; }),
                  voices_.end());
    if (fading_ > 0)
        fading_ = static_cast<size_t>(
            std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.fade_at != kNoFade; }));
    if (retired_count_ > 0) give_back_unplayed();
    voice_count_.store(voices_.size(), std::memory_order_relaxed);
    time_.store(t1, std::memory_order_release);
}

Mixer::Stats Mixer::stats() const {
    return Stats{started_.load(), late_.load(), dropped_.load(), lost_.load()};
}

}  // namespace sb
