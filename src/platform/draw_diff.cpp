/*
 * Compares two frames' lists of draw calls and works out which pixel rectangles must be drawn
 * again. The common start and end of the lists are dropped, the calls between are paired one for
 * one, and each unpaired call, old or new, adds the place it touches. Overlapping places are then
 * merged. A changed window call, or paired calls in another order, makes it the whole layer.
 */
#include "platform/draw_diff.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace sb {
namespace {

// Calls that compare equal must hash equal, so only fields of the call itself go in. The clip's
// height is left out, which can only add collisions: the map still decides by ==.
struct CallHash {
    size_t operator()(const DrawCall& c) const {
        size_t h = std::hash<uint64_t>()(c.content);
        const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        for (float f : {c.x, c.y, c.w, c.h}) mix(std::hash<float>()(f));
        mix(static_cast<size_t>(c.r) << 24 | static_cast<size_t>(c.g) << 16 | static_cast<size_t>(c.b) << 8 | c.a);
        mix(static_cast<size_t>(c.clip.x) * 31 + static_cast<size_t>(c.clip.y) * 17 + static_cast<size_t>(c.clip.w));
        mix(static_cast<size_t>(c.fill) | static_cast<size_t>(c.blend) << 1 | static_cast<size_t>(c.window) << 2 |
            static_cast<size_t>(c.mark) << 3);
        return h;
    }
};

using Counts = std::unordered_map<DrawCall, int, CallHash>;

// The calls of `from` that `against` holds too, one for one, in from's order; the
// others are handed to `changed`.
template <class Changed>
std::vector<const DrawCall*> matched(std::span<const DrawCall> from, std::span<const DrawCall> against,
                                     Changed&& changed) {
    // A frame's changed middle is a few dozen calls, nearly in the same order as before:
    // sought from just after the last one found, most are found at the first look, for
    // less than hashing every call costs. Many calls are hashed.
    if (from.size() * against.size() <= 64 * 64) {
        std::vector<const DrawCall*> kept;
        kept.reserve(from.size());
        // Each call of against can be paired once, so duplicates count: two equal calls sought in
        // a list holding one leave the second changed.
        std::vector<bool> used(against.size(), false);
        size_t next = 0;
        for (const DrawCall& c : from) {
            size_t found = against.size();
            for (size_t k = 0; k < against.size(); ++k) {
                // The search wraps round, so a call that moved earlier is still found, only later
                // in the loop.
                const size_t j = next + k < against.size() ? next + k : next + k - against.size();
                if (!used[j] && against[j] == c) {
                    found = j;
                    break;
                }
            }
            if (found == against.size()) {
                changed(c);
                continue;
            }
            used[found] = true;
            kept.push_back(&c);
            next = found + 1 < against.size() ? found + 1 : 0;
        }
        return kept;
    }
    Counts left;
    left.reserve(against.size());
    // Counts rather than a set, to pair duplicates one for one as the scan above does.
    for (const DrawCall& c : against) ++left[c];
    std::vector<const DrawCall*> kept;
    kept.reserve(from.size());
    for (const DrawCall& c : from) {
        auto it = left.find(c);
        if (it != left.end() && it->second > 0) {
            --it->second;
            kept.push_back(&c);
        } else {
            changed(c);
        }
    }
    return kept;
}

// Overlapping places become one; many become their bounding box.
void merge(std::vector<PixelRect>& places) {
    // The search starts over after each join, because the grown box may reach a place already
    // passed: with spans 0 to 10, 20 to 30 and 8 to 22, the first and third join to 0 to 22, which
    // then overlaps the second.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < places.size() && !merged; ++i)
            for (size_t j = i + 1; j < places.size() && !merged; ++j)
                if (overlaps(places[i], places[j])) {
                    places[i] = bounding(places[i], places[j]);
                    places.erase(places.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
    if (places.size() > 32) {
        for (size_t i = 1; i < places.size(); ++i) places[0] = bounding(places[0], places[i]);
        places.resize(1);
    }
}

}  // namespace

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    if (a.empty() || b.empty()) return {};
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that only share an edge have no pixel in common and give an empty result.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
    // An empty rectangle must not pull the box towards its own position.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect touched(const DrawCall& c, double scale) {
    // Rounded outwards, then one pixel more on each side: x 10 and w 5 at scale 1.5 cover 15 to
    // 22.5 and give 14 to 24. The result may reach outside the layer, so the caller clips it.
    const int x0 = static_cast<int>(std::floor(c.x * scale)) - 1, y0 = static_cast<int>(std::floor(c.y * scale)) - 1;
    const int x1 = static_cast<int>(std::ceil((c.x + c.w) * scale)) + 1;
    const int y1 = static_cast<int>(std::ceil((c.y + c.h) * scale)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

Redraw redraw_places(std::span<const DrawCall> shown, std::span<const DrawCall> next, double scale, int w, int h) {
    const PixelRect layer{0, 0, w, h};
    Redraw out;
    // The calls both frames begin and end with are left alone, in order: only those
    // between are sought one for one.
    size_t head = 0;
    while (head < shown.size() && head < next.size() && shown[head] == next[head]) ++head;
    size_t tail = 0;
    // The tail stops where the head ended, so no call is counted twice: for A A against A A A the
    // head takes two, the tail none, and one new A is left as changed.
    while (tail < shown.size() - head && tail < next.size() - head &&
           shown[shown.size() - 1 - tail] == next[next.size() - 1 - tail])
        ++tail;
    const auto was = shown.subspan(head, shown.size() - head - tail);
    const auto is = next.subspan(head, next.size() - head - tail);
    if (was.empty() && is.empty()) return out;
    const auto changed = [&](const DrawCall& c) {
        if (c.window) out.all = true;
        PixelRect r = touched(c, scale);
        if (!c.clip.empty()) r = intersection(r, c.clip);
        r = intersection(r, layer);
        if (!r.empty()) out.places.push_back(r);
    };
    // Run both ways: the first pass reports calls that are new, the second those that are gone,
    // whose old pixels need redrawing too. Both keep the same number of each equal call, so the
    // two lists have the same length and can be compared by index.
    const std::vector<const DrawCall*> kept_new = matched(is, was, changed);
    const std::vector<const DrawCall*> kept_old = matched(was, is, changed);
    // Calls that swap places report no change of their own, yet what covers what may differ: A B
    // becoming B A pairs both calls, and the mismatch here redraws everything.
    for (size_t i = 0; i < kept_new.size() && !out.all; ++i) out.all = !(*kept_new[i] == *kept_old[i]);
    if (out.all) {
        out.places.assign(1, layer);
        return out;
    }
    merge(out.places);
    return out;
}

size_t split_before(std::span<const DrawCall> calls, uint64_t moving) {
    if (moving == 0) return calls.size();
    // Fills are passed over even when their content matches. With no match the result is
    // calls.size(), the same as for a moving of 0, so all calls fall before the split.
    const auto it = std::find_if(calls.begin(), calls.end(), [moving](const DrawCall& c) { return c.content == moving && !c.fill; });
    return static_cast<size_t>(it - calls.begin());
}

}  // namespace sb
