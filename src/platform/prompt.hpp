// prompt.hpp: the asynchronous name prompt. open() returns a request id at once; the
// answer comes later, between frames, through poll().
#pragma once

#include <string>

namespace sb {

struct PromptResult {
    int id = -1;
    bool ok = false;
    std::string text;
};

class Prompt {
public:
    virtual ~Prompt() = default;
    virtual int open(const std::string& question, const std::string& default_answer) = 0;
    // The next answer that has arrived, if any. Called by the engine between frames.
    virtual bool poll(PromptResult& out) = 0;
};

}  // namespace sb
