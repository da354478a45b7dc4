#include "shell/layout.hpp"

#include <algorithm>
#include <memory>

#include "paint/image_def.hpp"
#include "presets/row.hpp"
#include "saves/rhythm_tools.hpp"
#include "sequencer/launch.hpp"
#include "shell/advertising.hpp"
#include "shell/navigation.hpp"
#include "shell/startup.hpp"

namespace sb {
namespace {

// The list of worlds: main_r's screens, in the order of its views. A screen is its
// folder (its places, its builder and its pictures) and one line here.
const screens::Screen* const kScreens[] = {
    &kSequencerScreen,
    &kSoundScreen,
    &kSavesScreen,
};

// The promotions of the makers' other apps, on the saves screen.
void build_promotions(Context& c, World& w) {
    using namespace layout;
    for (int n = 1; n <= 2; ++n) {
        const Rect& p = kPromo[n - 1];
        w.add(std::make_unique<PromoButton>(c, n, kSavesScreenX + p.cx(), p.cy()));
    }
}

// What a folder puts on another's screen: its builder runs where that screen's builder
// places the others' elements, in this order.
struct Part {
    unsigned screen;
    screens::Build build;
    screens::AddImages images;
};
const Part kParts[] = {
    {screens::kSequencer, build_preset_row, art::add_preset_images},
    {screens::kSaves, build_promotions, nullptr},  // their pictures are the advertising's
};

template <class T, class... A>
void put(World& w, A&&... args) {
    w.add(std::make_unique<T>(std::forward<A>(args)...));
}

void build_room0(Context& c, World& w) {
    put<Splash>(w, c);
    put<GotoRoom0>(w, c, 0, 0);
    put<AdsSetup>(w, c, 0, 0);
}

// The first screen's others: the parts, then the ways to every other screen, left to right.
void put_ways_in(Context& c, World& w) {
    std::vector<size_t> order;
    for (size_t i = 1; i < std::size(kScreens); ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [](size_t a, size_t b) { return kScreens[a]->in.place.x < kScreens[b]->in.place.x; });
    for (size_t i : order) put<NavButton>(w, c, kScreens[i]->in, kScreens[0]->bit, kScreens[0]->origin, i);
}

void build_main_r(Context& c, World& w) {
    // Backgrounds first: everything else stands on them.
    for (const screens::Screen* s : kScreens) s->backdrop(c, w);
    for (size_t i = 0; i < std::size(kScreens); ++i) {
        const screens::Screen& s = *kScreens[i];
        if (i > 0) put<NavButton>(w, c, s.back, s.bit, s.origin, 0);
        s.build(c, w, [&] {
            for (const Part& p : kParts)
                if (p.screen == s.bit) p.build(c, w);
            if (i == 0) put_ways_in(c, w);
        });
    }
    put<UndoButton>(w, c);
    put<OpenedBeat>(w, c);
    // The banner over every screen, and the interstitial check, whose frame update runs
    // after every other element's.
    put<AdsBanner>(w, c);
    put<AdsInterstitial>(w, c);
}

}  // namespace

std::span<const screens::Screen* const> main_screens() { return kScreens; }

void add_screen_images(std::vector<art::ImageDef>& defs) {
    for (const screens::Screen* s : kScreens) s->images(defs);
    for (const Part& p : kParts)
        if (p.images) p.images(defs);
}

void define_worlds(Context& c) {
    c.world.define("room0", {0}, [&c](World& w) { build_room0(c, w); });
    std::vector<double> views;
    for (const screens::Screen* s : kScreens) views.push_back(s->origin);
    c.world.define("main_r", views, [&c](World& w) { build_main_r(c, w); });
}

std::vector<ListedKind> listed_kinds(Context& c) {
    World world(c.world.images());
    Context own{c.g, world, c.svc, c.settings, nullptr};
    define_worlds(own);
    world.build("main_r");
    std::vector<ListedKind> out;
    for (const auto& e : world.elements()) {
        const Element::HelpEntry h = e->help();
        if (h.views != 0) out.push_back({e->kind(), h.views, h.remark});
    }
    return out;
}

}  // namespace sb
