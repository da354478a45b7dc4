#include "sequencer/step_cell.hpp"

#include "platform/canvas.hpp"
#include "model/step_ids.hpp"
#include "model/text.hpp"

namespace sb {

StepCell::StepCell(Context& c, int id, double y) : AppElement(c, cell_kind(id), default_x(id), y, "sprt0"), id_(id) {}

double& StepCell::flag() { return g().r[static_cast<size_t>(id_)]; }

void StepCell::on_press() {
    set_timer(3, 5);
    if (g().moving == 0) {
        const double f = flag();
        if (f == 0) set_timer(0, 1);
        if (f == 1) set_timer(1, 1);
    } else {
        set_timer(2, 1);
    }
}

void StepCell::on_timer(int i) {
    GlobalState& s = g();
    const bool readout_now = id_ == 2;
    switch (i) {
        case 0:
            flag() = 1;
            image = "sprt1";
            if (readout_now) s.movingb = x;
            break;
        case 1:
            flag() = 0;
            image = "sprt0";
            if (readout_now) s.movingb = x;
            break;
        case 2:
            if (readout_now) s.movingb = x;
            if (s.moving == 1) x -= 16;
            else if (s.moving == 2) x += 16;
            break;
        case 3:
            s.movingb = x;
            break;
        default:
            break;
    }
}

void StepCell::on_draw(Canvas& canvas) {
    const int track = track_of(id_);
    // The cell's image, painted in its track's colour.
    if (image == "sprt0" || image == "sprt1") canvas.image(image + "_t" + std::to_string(track), x, y, opacity);
    else Element::on_draw(canvas);
    if (step_of(id_) != 1) return;
    // The label's top edge is 10 above the cell's y; its tag is centred on the text.
    canvas.image("label_tag", x, y + 1, 1);
    canvas.text(TextStyle{Font::f1, Colour::black, Align::centre}, x, y - 10, line_breaks(g().snddb(track).text()));
}

}  // namespace sb
