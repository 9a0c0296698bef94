/*
 * Keeps each tab's raw value, title and symbol together in one switch, from which the public
 * functions read, so a new tab needs its case there and its place in allSettingsTabs.
 */
#include "TessivarUI/Settings/SettingsTab.h"

namespace tessivar {
namespace {

struct TabFacts {
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
};

constexpr TabFacts factsOf(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return { "general", "General", "gearshape" };
    case SettingsTab::personas: return { "personas", "Personas", "wand.and.stars" };
    case SettingsTab::history: return { "history", "History", "clock.arrow.circlepath" };
    case SettingsTab::permissions: return { "permissions", "Permissions", "lock.shield" };
    }
    // Reached only by a number cast to SettingsTab that matches no enumerator; it is treated as
    // General.
    return { "general", "General", "gearshape" };
}

} // namespace

std::string_view rawValue(SettingsTab tab)
{
    return factsOf(tab).raw;
}

std::optional<SettingsTab> settingsTabFromRawValue(std::string_view raw)
{
    for (const SettingsTab tab : allSettingsTabs) {
        // An exact comparison: "history" finds its tab, "History" and an empty text give nullopt.
        if (factsOf(tab).raw == raw)
            return tab;
    }
    return std::nullopt;
}

std::string_view title(SettingsTab tab)
{
    return factsOf(tab).title;
}

std::string_view symbolName(SettingsTab tab)
{
    return factsOf(tab).symbol;
}

} // namespace tessivar
