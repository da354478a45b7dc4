// call_log.hpp: the calls a frame made to the advertising extension, the link opener
// and the prompt, in order, as traces show them ("ads.load", "link URL", ...).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sb {

struct CallLog {
    std::vector<std::string> calls;
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

}  // namespace sb
