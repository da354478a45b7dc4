// trace.hpp: one JSON object per frame, written after the frame's drawing: what the
// app did in that frame. Its keys are a contract that tests and tools rely on.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "platform/headless/recording_canvas.hpp"

namespace sb {

struct FrameRecord {
    std::vector<int> plays;
    std::vector<std::string> calls;
    const std::vector<DrawnText>* texts = nullptr;
};

void write_trace_line(std::ostream& out, App& app, const FrameRecord& rec);
// s as a JSON string: well-formed UTF-8 byte for byte, control characters escaped, and
// each byte of a sequence that is not UTF-8 as \u00XX, its Latin-1 value.
std::string json_string(const std::string& s);

}  // namespace sb
