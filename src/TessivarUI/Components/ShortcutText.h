// The product's texts that name the dictation shortcut ("Option + Space",
// "⌥Space") with the keys the shortcut really holds on this desktop, Alt+Space
// until it is bound. Other words are left to the wording table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Desktop/KeyCombination.h"

namespace tessivar {

// Alt+Space: what the shortcut asks for first.
platform::KeyCombination defaultDictationShortcut();

std::string withShortcutKeys(std::string_view text, const std::optional<platform::KeyCombination>& bound);

} // namespace tessivar
