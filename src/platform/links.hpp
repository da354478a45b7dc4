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
    // the user: one of the texts below.
    virtual std::string share(const std::string& url) = 0;
};

// What a share says it did, on every host; the share button holds each whole.
namespace share_said {
inline constexpr const char* kCopied = "Link copied";
inline constexpr const char* kSheet = "Choose an app";  // the system's share sheet shows
inline constexpr const char* kNotCopied = "Link not copied";
}  // namespace share_said

}  // namespace sb
