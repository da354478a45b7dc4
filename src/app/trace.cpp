/*
 * Writes what a frame did as a single line of JSON, assembled by hand in one string and sent to
 * the stream at once. Names and texts pass through json_string and floating-point values through
 * num, so that neither odd bytes nor non-finite numbers break the line. The state part follows the
 * state_fields() table, so a field added there appears in the trace without a change here.
 */
#include "app/trace.hpp"

#include <cstdio>

#include "platform/utf8.hpp"
#include "sounds/sound_table.hpp"

namespace sb {

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        // Unsigned, because plain char may be signed and bytes from 0x80 up would then be negative
        // in the comparisons below.
        const auto ch = static_cast<unsigned char>(s[i]);
        if (ch >= 0x80) {
            // Well-formed UTF-8 is copied as it is; each byte of a bad sequence (a
            // hand-edited name) becomes \u00XX, its Latin-1 value, so the line stays JSON
            // and still says which bytes the text held.
            const Utf8Char c = utf8_at(s, i);
            if (c.valid) {
                out.append(s, i, c.length);
            } else {
                for (size_t k = 0; k < c.length; ++k) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(s[i + k]));
                    out += buf;
                }
            }
            // The loop's own ++i steps over the last byte: for a three-byte character i moves by 2
            // here and 1 there. This needs a length of at least 1, or the loop would stay on the
            // same byte.
            i += c.length - 1;
            continue;
        }
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (ch < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                    out += buf;
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    return out + "\"";
}

namespace {

std::string num(double v) {
    // JSON has no nan or inf; a hand-edited save file could bring them in.
    const std::string s = format_number(v);
    // These come out as quoted text, so a reader must accept a string where it expects a number.
    if (s == "nan" || s == "inf" || s == "-inf") return json_string(s);
    return s;
}

std::string value(const Value& v) { return v.is_text() ? json_string(v.text_ref()) : num(v.number()); }

}  // namespace

void write_trace_line(std::ostream& out, App& app, const FrameRecord& rec) {
    World& w = app.world();
    std::string s;
    s.reserve(16384);
    s += "{\"frame\": " + std::to_string(w.frame());
    s += ", \"world\": " + json_string(w.name());
    s += ", \"frame_rate\": " + num(app.state().frame_rate);
    s += ", \"camera_x\": " + num(w.camera_x);
    s += ", \"plays\": [";
    for (size_t i = 0; i < rec.plays.size(); ++i)
        s += (i ? ", " : "") + json_string(std::string(asset_name(rec.plays[i])));
    s += "], \"state\": {";
    bool first = true;
    for (const StateField& f : state_fields()) {
        s += (first ? "" : ", ") + json_string(f.name) + ": " + value(f.get(app.state()));
        first = false;
    }
    s += "}, \"elements\": [";
    first = true;
    for (const auto& e : w.elements()) {
        // Dead elements can still be in the list; they are left out of the trace.
        if (e->dead()) continue;
        const Box b = w.box(*e);
        // A flag decides the comma, not an index, since a skipped element at the front would
        // otherwise leave a stray one.
        s += first ? "" : ", ";
        first = false;
        s += "{\"kind\": " + json_string(e->kind()) + ", \"x\": " + num(e->x) + ", \"y\": " + num(e->y) +
             ", \"image\": " + json_string(e->image) + ", \"opacity\": " + num(e->opacity) + ", \"box\": [" +
             num(b.left) + ", " + num(b.top) + ", " + num(b.right) + ", " + num(b.bottom) + "], \"vars\": {";
        bool vfirst = true;
        for (const auto& [k, v] : e->vars()) {
            s += (vfirst ? "" : ", ") + json_string(k) + ": " + num(v);
            vfirst = false;
        }
        s += "}}";
    }
    s += "], \"texts\": [";
    // With no recorded texts the key is still written, with an empty array, so each line has the
    // same top-level keys.
    if (rec.texts) {
        for (size_t i = 0; i < rec.texts->size(); ++i) {
            const DrawnText& t = (*rec.texts)[i];
            s += (i ? ", [" : "[") + num(t.x) + ", " + num(t.y) + ", " + json_string(t.text) + "]";
        }
    }
    s += "], \"platform\": [";
    for (size_t i = 0; i < rec.calls.size(); ++i) s += (i ? ", " : "") + json_string(rec.calls[i]);
    s += "]}\n";
    out << s;
}

}  // namespace sb
