// links.hpp: opening a link in the system's browser or store. The result is not used.
#pragma once

#include <string>

namespace sb {

class Links {
public:
    virtual ~Links() = default;
    virtual void open(const std::string& url) = 0;
};

}  // namespace sb
