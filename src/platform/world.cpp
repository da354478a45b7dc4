#include "platform/world.hpp"

#include <algorithm>
#include <stdexcept>

namespace sb {

void World::define(const std::string& name, std::vector<double> views, Builder build) {
    defs_[name] = Definition{std::move(views), std::move(build)};
}

void World::build(const std::string& name) {
    auto it = defs_.find(name);
    if (it == defs_.end()) throw std::logic_error("no world named " + name);
    // Every element of the world being left goes, whoever is still referring to it:
    // nothing runs between here and the new world's creation handlers.
    elements_.clear();
    by_kind_.clear();
    // The count goes on: a lookup kept from the world before never holds here.
    const unsigned long long kinds = changes_.kinds + 1;
    changes_ = {};
    changes_.kinds = kinds;
    ++builds_;
    name_ = name;
    views_ = it->second.views;
    camera_x = view(0);
    camera_y = 0;
    it->second.build(*this);
}

bool World::apply_pending() {
    if (pending_.empty()) return false;
    build(std::exchange(pending_, {}));
    // Creation handlers run once the whole layout stands, in layout order; one that
    // enters yet another world only records it, as anywhere else.
    for (size_t i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i].get();
        if (!e->dead()) e->on_create();
    }
    sweep();
    return true;
}

Element& World::add(std::unique_ptr<Element> e) {
    Element& ref = *e;
    ref.world_ = this;
    ref.changes_ = &changes_;
    ref.order_ = next_order_++;
    ref.listed_ = false;
    ref.moved();  // a new touch area
    if (ref.dead_) changes_.died = true;
    ++changes_.kinds;
    for (const long long due : ref.due_) changes_.timer_set(due);
    by_kind_[ref.kind()].push_back(&ref);
    elements_.push_back(std::move(e));
    return ref;
}

Element& World::create(std::unique_ptr<Element> e) {
    Element& ref = add(std::move(e));
    ref.on_create();
    return ref;
}

Element* World::find(std::string_view kind) const {
    auto it = by_kind_.find(kind);
    if (it == by_kind_.end()) return nullptr;
    for (Element* e : it->second)
        if (!e->dead()) return e;
    return nullptr;
}

std::vector<Element*> World::find_all(std::string_view kind) const {
    std::vector<Element*> out;
    auto it = by_kind_.find(kind);
    if (it == by_kind_.end()) return out;
    for (Element* e : it->second)
        if (!e->dead()) out.push_back(e);
    return out;
}

void World::sweep() {
    // Every death is told here (Element::destroy), so a frame without one costs nothing.
    if (!changes_.died) return;
    changes_.died = false;
    auto& moved = changes_.moved;
    moved.erase(std::remove_if(moved.begin(), moved.end(), [](Element* e) { return e->dead(); }), moved.end());
    for (auto& [kind, list] : by_kind_)
        list.erase(std::remove_if(list.begin(), list.end(), [](Element* e) { return e->dead(); }), list.end());
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(), [](auto& e) { return e->dead(); }),
                    elements_.end());
}

Box World::box(const Element& e) const {
    // The image's size and origin are kept with the name, looked up once per name given.
    const ImageName& name = e.area.empty() ? e.image : e.area;
    if (!name.known_) {
        name.info_ = images_.find(name.name_);
        name.known_ = true;
    }
    const ImageInfo* info = name.info_;
    if (!info) return Box{e.x, e.y, e.x, e.y};
    const double l = e.x - info->ox, t = e.y - info->oy;
    return Box{l, t, l + info->w, t + info->h};
}

}  // namespace sb
