#pragma once

class QUrl;

namespace scribolt {

// The desktop's default action for a web address or a file (the browser, for a page).
class Shell {
public:
    virtual ~Shell() = default;

    // True when the desktop started something for the address.
    virtual bool Open(const QUrl& url) = 0;
};

}  // namespace scribolt
