// Opens a web address in the user's default browser, as the desktop's own
// URL handler chooses it.
#pragma once

#include <string>

namespace platform {

// True when the desktop accepted the address; whether a browser showed it is
// not known.
bool openInBrowser(const std::string& url);

} // namespace platform
