#include "Platform/Desktop/CommandShortcut.h"

namespace platform {
namespace {

// The keys are whatever the user gives the command; the interface names them so.
KeyCombination boundToCommand()
{
    KeyCombination combination;
    combination.desktopName
        = std::string("the keys you give \u201c") + CommandShortcut::command + "\u201d in your keyboard settings";
    return combination;
}

} // namespace

std::optional<KeyCombination> CommandShortcut::bind(std::span<const KeyCombination>, PressHandler)
{
    // The presses arrive through the running copy's channel, not through this object.
    m_bound = true;
    return boundToCommand();
}

void CommandShortcut::unbind()
{
    m_bound = false;
}

std::optional<KeyCombination> CommandShortcut::firstAvailable(std::span<const KeyCombination>)
{
    return boundToCommand();
}

std::optional<KeyCombination> CommandShortcut::boundCombination() const
{
    return m_bound ? std::optional(boundToCommand()) : std::nullopt;
}

} // namespace platform
