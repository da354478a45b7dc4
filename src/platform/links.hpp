// links.hpp: opening a link in the system's browser or store (its result is not used),
// and handing a link to the user to pass on: the clipboard, or a phone's share sheet.
#pragma once

#include <string>

namespace sb {

class Links {
public:
    virtual ~Links() = default;
    virtual void open(const std::string& url) = 0;
    // Puts the link where the user can pass it on; what happened, in a few words for
    // the user ("link copied").
    virtual std::string share(const std::string& url) = 0;
};

}  // namespace sb
