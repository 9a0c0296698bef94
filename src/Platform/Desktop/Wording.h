// Rewords, for the screen only, the few texts of the product that would mislead
// on this desktop ("Option" is the Alt key, "~/Library/Application Support" is
// ~/.local/share). Log lines, identifiers and wire texts are never reworded.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string reworded(std::string_view text);

} // namespace platform
