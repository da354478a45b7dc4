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
std::string json_string(const std::string& s);

}  // namespace sb
