#pragma once

#include "app/window/Shell.h"

namespace scribolt {

// Opens addresses and files through QDesktopServices (xdg-open on Linux desktops).
class QtShell final : public Shell {
public:
    bool Open(const QUrl& url) override;
};

}  // namespace scribolt
