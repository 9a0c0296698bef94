/*
 * Maps a window's class name to the keys that paste into it and the selection those keys read. The
 * name is lowercased and compared whole with two fixed lists, first the selection terminals and
 * then the clipboard ones; a name in neither gets plain Ctrl+V.
 */
#include "Platform/Desktop/PasteChord.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace platform {
namespace {

std::string lowercase(std::string_view text)
{
    std::string result(text);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7F can be.
    std::transform(result.begin(), result.end(), result.begin(),
        [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return result;
}

// Terminals that paste the clipboard with Ctrl+Shift+V.
constexpr std::array clipboardTerminals {
    "gnome-terminal",
    "gnome-terminal-server",
    "org.gnome.terminal",
    "org.gnome.console",
    "kgx",
    "konsole",
    "xfce4-terminal",
    "lxterminal",
    "mate-terminal",
    "terminator",
    "tilix",
    "alacritty",
    "kitty",
    "wezterm",
    "foot",
    "qterminal",
    "sakura",
    "terminology",
    "st-256color",
    "guake",
    "tilda",
};

// Terminals whose only stock paste key, Shift+Insert, pastes the primary selection.
constexpr std::array selectionTerminals { "xterm", "uxterm", "urxvt", "rxvt", "rxvt-unicode" };

template <size_t N> bool contains(const std::array<const char*, N>& names, const std::string& name)
{
    // The name is a std::string, so == compares characters; two bare const char* would compare
    // addresses.
    return std::any_of(names.begin(), names.end(), [&](const char* entry) { return name == entry; });
}

} // namespace

PasteChord pasteChordFor(std::string_view windowClass)
{
    const std::string name = lowercase(windowClass);
    if (contains(selectionTerminals, name))
        return { { "Insert", modifiers({ Modifier::shift }) }, Selection::primary };
    if (contains(clipboardTerminals, name))
        return { { "v", modifiers({ Modifier::control, Modifier::shift }) }, Selection::clipboard };
    return { { "v", modifiers({ Modifier::control }) }, Selection::clipboard };
}

} // namespace platform
