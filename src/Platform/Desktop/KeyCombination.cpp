#include "Platform/Desktop/KeyCombination.h"

#include <array>
#include <cctype>
#include <utility>

namespace platform {

std::string KeyCombination::description() const
{
    static constexpr std::array<std::pair<Modifier, const char*>, 4> names { {
        { Modifier::control, "Ctrl" },
        { Modifier::alt, "Alt" },
        { Modifier::shift, "Shift" },
        { Modifier::super, "Super" },
    } };
    if (!desktopName.empty())
        return desktopName;
    std::string text;
    for (const auto& [modifier, name] : names) {
        if (has(modifier))
            text.append(name).append("+");
    }
    std::string keyName = key;
    if (!keyName.empty())
        keyName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(keyName[0])));
    return text + keyName;
}

} // namespace platform
