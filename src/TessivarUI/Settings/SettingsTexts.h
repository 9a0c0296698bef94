// The texts of the settings pages that depend on data, and the choices of
// their pop-up menus, decided without a widget.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TessivarCore/History/TranscriptionRecord.h"
#include "TessivarUI/Components/MenuPicker.h"

namespace tessivar {

// General page.
const std::vector<MenuPicker::Choice>& autoStopChoices();
// "Ready" or "Not ready".
std::string modelStatusWord(bool isModelsReady);
// "142 wpm", or "Not enough data" below 1.
std::string dictationSpeedText(int averageWPM);
// "Based on last 10 sessions", at most ten; none below 1 wpm.
std::optional<std::string> dictationSpeedCaption(int averageWPM, int validTranscriptsCount);
// "Tessivar 0.1.0 (Build 0)".
std::string versionHeadline(const std::string& currentVersion);
// The auto-paste switch shows on only while accessibility is granted.
bool autoPasteShownOn(bool hasAccessibility, bool autoPasteEnabled);
// Auto-paste is on but cannot work until accessibility is granted.
bool showsAccessibilityNotice(bool hasAccessibility, bool autoPasteEnabled);

// History page.
const std::vector<MenuPicker::Choice>& retentionChoices();
std::string retentionCaption(std::int64_t retentionDays);
// The title of a card's right-hand box: "Processed (Professional)", or
// "Output" for a record delivered as it was said.
std::string deliveredTextTitle(const TranscriptionRecord& record);

// Permissions page: the banner under the rows.
struct PermissionBanner {
    std::string text;
    std::string symbol;
    bool warns;
};
PermissionBanner permissionBanner(bool criticalPermissionsGranted);

} // namespace tessivar
