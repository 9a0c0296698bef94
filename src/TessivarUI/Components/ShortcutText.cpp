/*
 * Rewrites the two fixed spellings of the shortcut in a text to the bound keys, or to the default
 * when none are bound.
 */
#include "TessivarUI/Components/ShortcutText.h"

#include <array>

namespace tessivar {
namespace {

// "Ctrl+Alt+Space" spaced as "Ctrl + Alt + Space".
std::string spaced(const std::string& keys)
{
    std::string result;
    for (char character : keys) {
        if (character == '+')
            result += " + ";
        else
            result += character;
    }
    return result;
}

void replaceAll(std::string& text, std::string_view from, const std::string& to)
{
    // The search goes on after the inserted text, so a replacement that itself contains the
    // searched words isn't replaced again.
    for (std::size_t position = text.find(from); position != std::string::npos;
         position = text.find(from, position + to.size()))
        text.replace(position, from.size(), to);
}

} // namespace

platform::KeyCombination defaultDictationShortcut()
{
    return { "space", platform::modifiers({ platform::Modifier::alt }) };
}

std::string withShortcutKeys(std::string_view text, const std::optional<platform::KeyCombination>& bound)
{
    const std::string keys = bound.value_or(defaultDictationShortcut()).description();
    std::string result(text);
    // Each spelling keeps its own manner: for keys described as "Ctrl+Alt+Space", the spaced form
    // becomes "Ctrl + Alt + Space" and the compact one "Ctrl+Alt+Space".
    replaceAll(result, "Option + Space", spaced(keys));
    replaceAll(result, "\u2325Space", keys);
    return result;
}

} // namespace tessivar
