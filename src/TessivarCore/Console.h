// The application's diagnostics: one line per event on standard output, each
// beginning with its component's name in brackets ("[TextPaster] ...").
#pragma once

#include <string_view>

namespace tessivar {

// Writes line and a line break in one piece; safe from any thread.
void printLine(std::string_view line);

} // namespace tessivar
