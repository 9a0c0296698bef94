// The tabs of the settings window, in the order of its sidebar, with the
// title and the symbol each row shows. The selection is never stored.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tessivar {

enum class SettingsTab { general, personas, history, permissions };

inline constexpr std::array<SettingsTab, 4> allSettingsTabs { SettingsTab::general, SettingsTab::personas,
    SettingsTab::history, SettingsTab::permissions };

std::string_view rawValue(SettingsTab tab);
// Exactly the four raw values, in their letter case.
std::optional<SettingsTab> settingsTabFromRawValue(std::string_view raw);
std::string_view title(SettingsTab tab);
std::string_view symbolName(SettingsTab tab);

} // namespace tessivar
