#include "shell/navigation.hpp"

#include <memory>

#include "platform/canvas.hpp"

namespace sb {
namespace {

struct Row {
    NavButton::Kind kind;
    const char* name;  // the element kind
    const char* image;
    unsigned screen;   // where it stands
    const char* help;  // the help's few words
};

constexpr Row kRows[] = {
    {NavButton::Kind::to_sounds, "go_to_snd_room", "btn_to_sounds", screens::kSequencer, "to the sounds"},
    {NavButton::Kind::sounds_back, "go_to_main_room", "btn_back", screens::kSounds, "back"},
    {NavButton::Kind::to_saves, "goto_training_o", "btn_to_saves", screens::kSequencer, "to the saved rhythms"},
    {NavButton::Kind::saves_back, "go_to_main_o", "btn_back_saves", screens::kSaves, "back"},
};

const Row& row_of(NavButton::Kind k) {
    for (const Row& r : kRows)
        if (r.kind == k) return r;
    return kRows[0];
}

}  // namespace

NavButton::NavButton(Context& c, Kind kind, double x, double y)
    : AppElement(c, row_of(kind).name, x, y, row_of(kind).image), kind_(kind) {}

Element::HelpEntry NavButton::help() const { return {row_of(kind_).screen, row_of(kind_).help}; }

void NavButton::on_press() {
    World& w = world();
    const auto fade = [&](int screen) { w.create(std::make_unique<FadeOverlay>(ctx(), screen)); };
    switch (kind_) {
        case Kind::to_sounds:
            w.camera_x = w.view(1);
            fade(1);
            fade(2);
            break;
        case Kind::to_saves:
            w.camera_x = w.view(2);
            fade(1);
            fade(3);
            break;
        case Kind::sounds_back:
        case Kind::saves_back:
            w.camera_x = 0;
            fade(1);
            break;
    }
    g().adverts += 1;
}

void NavButton::on_draw(Canvas& canvas) {
    Element::on_draw(canvas);
    if (kind_ == Kind::to_saves)
        canvas.text(TextStyle{Font::f1, Colour::white, Align::centre}, 178, 625, "Saved Rhythms");
    if (kind_ == Kind::saves_back) {
        const TextStyle style{Font::f0, Colour::white, Align::centre};
        canvas.text(style, 4010, 40, "Back  ");
        canvas.text(style, 4310, 40, "Hold to save or release to load ");
    }
}

FadeOverlay::FadeOverlay(Context& c, int screen)
    : AppElement(c, "fade_in_" + std::to_string(screen), 0, 0, "fade"), screen_(screen) {}

void FadeOverlay::on_create() {
    set_timer(0, 1);
    opacity = 1;
    x = screen_ == 1 ? 0 : world().view(static_cast<size_t>(screen_ - 1));
    y = 0;
}

void FadeOverlay::on_timer(int i) {
    if (i != 0) return;
    set_timer(0, 1);
    opacity -= 0.1;
    if (nearly_equal(opacity, 0)) destroy();
}

}  // namespace sb
