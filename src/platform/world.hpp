// world.hpp: the elements of the world that is shown, its camera, and entering worlds.
// A world is defined by a builder that adds its elements in their layout order; that
// order is also the order of every phase and of drawing. Entering a world from a
// handler only records the wish: the engine carries it out at the end of the frame,
// after drawing (see engine.hpp).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/element.hpp"
#include "platform/images.hpp"

namespace sb {

constexpr double kScreenW = 1280;
constexpr double kScreenH = 720;

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool contains(double px, double py) const { return px >= left && px < right && py >= top && py < bottom; }
};

class World {
public:
    using Builder = std::function<void(World&)>;

    explicit World(const ImageTable& images) : images_(images) {}

    // views: the camera x of each of the world's camera positions; view 0 is where
    // entering the world puts the camera.
    void define(const std::string& name, std::vector<double> views, Builder build);

    // Asks to enter a world; carried out by apply_pending() at the end of the frame.
    void enter(const std::string& name) { pending_ = name; }
    // Discards every element, builds the pending world and runs the creation handlers
    // in layout order. Returns false when nothing was pending.
    bool apply_pending();
    // Lays a defined world out as its builder does, without running a handler: what the
    // world holds, for listing it (the help's element kinds). The camera goes to view 0.
    void build(const std::string& name);

    const std::string& name() const { return name_; }
    double view(size_t i) const { return i < views_.size() ? views_[i] : 0.0; }
    double camera_x = 0;
    double camera_y = 0;

    // Adds an element without running its creation handler (builders use this; the
    // world runs all creation handlers once the whole layout stands).
    Element& add(std::unique_ptr<Element> e);
    // Adds an element and runs its creation handler at once (elements made at run time).
    Element& create(std::unique_ptr<Element> e);

    // The first live element of that kind, or nullptr.
    Element* find(std::string_view kind) const;
    // The same, kept by the caller for a lookup it makes in every frame: looked up again
    // only once an element was added or destroyed, or the world built anew.
    struct KindCache {
        unsigned long long at = ~0ull;
        Element* found = nullptr;
    };
    Element* find(std::string_view kind, KindCache& cache) const {
        if (cache.at != changes_.kinds) {
            cache.found = find(kind);
            cache.at = changes_.kinds;
        }
        return cache.found;
    }
    // Every live element of that kind, in layout order.
    std::vector<Element*> find_all(std::string_view kind) const;

    // All elements, dead ones included until the next sweep; iterate by index, since
    // handlers may add elements.
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    void sweep();

    // The touch area: the image's rectangle (or the area image's) placed at the
    // element's position; empty when the element has no known image.
    Box box(const Element& e) const;
    // What moved since the engine last took it (engine.cpp), and how many times the
    // world was built: a new build makes every earlier test stale.
    LayoutChanges& changes() { return changes_; }
    unsigned long long builds() const { return builds_; }
    const ImageTable& images() const { return images_; }

    // The frame being run (-1 before the first frame); timers count against it.
    long long frame() const { return frame_; }
    void set_frame(long long f) { frame_ = f; }

private:
    struct Definition {
        std::vector<double> views;
        Builder build;
    };
    const ImageTable& images_;
    std::unordered_map<std::string, Definition> defs_;
    std::string name_;
    std::string pending_;
    std::vector<double> views_;
    std::vector<std::unique_ptr<Element>> elements_;
    // Looked up by a kind's name as given (a view), without making a string of it.
    struct KindHash {
        using is_transparent = void;
        size_t operator()(std::string_view kind) const { return std::hash<std::string_view>{}(kind); }
    };
    std::unordered_map<std::string, std::vector<Element*>, KindHash, std::equal_to<>> by_kind_;
    LayoutChanges changes_;
    unsigned long long builds_ = 0;
    unsigned long long next_order_ = 0;
    long long frame_ = -1;
};

}  // namespace sb
