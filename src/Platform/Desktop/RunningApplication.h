// One application with a window on the desktop, as the workspace describes it.
#pragma once

#include <QImage>

#include <optional>
#include <string>

namespace platform {

struct RunningApplication {
    // The desktop-entry id ("org.xfce.mousepad"), else the window's WM_CLASS class.
    std::string bundleIdentifier;
    std::optional<std::string> localizedName;
    // Null when neither the entry nor the window has one.
    QImage icon;
    // Zero when the window does not tell.
    int processIdentifier = 0;
};

} // namespace platform
