// The keys that make a window paste, and the pasteboard those keys paste from.
// Most programs paste the clipboard with Ctrl+V; terminals keep Ctrl+V for the
// shell and use a chord of their own.
#pragma once

#include "Platform/Desktop/KeyCombination.h"
#include "Platform/Desktop/Pasteboard.h"

#include <string_view>

namespace platform {

struct PasteChord {
    KeyCombination keys;
    Selection selection = Selection::clipboard;

    friend bool operator==(const PasteChord&, const PasteChord&) = default;
};

// The chord for a window of the given WM_CLASS class or instance name.
PasteChord pasteChordFor(std::string_view windowClass);

} // namespace platform
