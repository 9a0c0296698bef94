/*
 * Turns plain values into the words, symbols and menu choices of the settings pages. The functions
 * keep no state, apart from the two choice lists, which are built on first use and then shared by
 * reference.
 */
#include "TessivarUI/Settings/SettingsTexts.h"

#include <algorithm>

namespace tessivar {

const std::vector<MenuPicker::Choice>& autoStopChoices()
{
    static const std::vector<MenuPicker::Choice> choices { { "Unlimited", 0 }, { "15s", 15 }, { "30s", 30 },
        { "45s", 45 }, { "60s", 60 }, { "90s", 90 } };
    return choices;
}

std::string modelStatusWord(bool isModelsReady)
{
    return isModelsReady ? "Ready" : "Not ready";
}

std::string dictationSpeedText(int averageWPM)
{
    // An average of 0 or less counts as no measurement, and dictationSpeedCaption uses the same
    // limit, so the caption is absent just when this text says there is not enough data.
    return averageWPM < 1 ? "Not enough data" : std::to_string(averageWPM) + " wpm";
}

std::optional<std::string> dictationSpeedCaption(int averageWPM, int validTranscriptsCount)
{
    if (averageWPM < 1)
        return std::nullopt;
    // With 4 valid transcripts the caption names 4 sessions, with 37 it names 10.
    return "Based on last " + std::to_string(std::min(validTranscriptsCount, 10)) + " sessions";
}

std::string versionHeadline(const std::string& currentVersion)
{
    return "Tessivar " + currentVersion;
}

bool autoPasteShownOn(bool hasAccessibility, bool autoPasteEnabled)
{
    return hasAccessibility && autoPasteEnabled;
}

bool showsAccessibilityNotice(bool hasAccessibility, bool autoPasteEnabled)
{
    // While auto-paste is enabled, exactly one of this and autoPasteShownOn is true; while it is
    // disabled, both are false.
    return autoPasteEnabled && !hasAccessibility;
}

const std::vector<MenuPicker::Choice>& retentionChoices()
{
    static const std::vector<MenuPicker::Choice> choices { { "Unlimited", 0 }, { "1 day", 1 }, { "7 days", 7 },
        { "14 days", 14 }, { "30 days", 30 }, { "90 days", 90 }, { "1 year", 365 } };
    return choices;
}

std::string retentionCaption(std::int64_t retentionDays)
{
    // Covers 0, the value of the "Unlimited" choice, and negative numbers too.
    if (retentionDays < 1)
        return "Transcriptions will be kept until you manually delete them.";
    return "Transcriptions older than " + std::to_string(retentionDays) + " days will be automatically deleted.";
}

std::string deliveredTextTitle(const TranscriptionRecord& record)
{
    if (!record.wasProcessed())
        return "Output";
    return "Processed (" + record.personaName.value_or("Persona") + ")";
}

PermissionBanner permissionBanner(bool criticalPermissionsGranted)
{
    if (criticalPermissionsGranted)
        return { "All required permissions granted", "checkmark.seal.fill", false };
    return { "Grant required permissions to enable transcription", "exclamationmark.triangle.fill", true };
}

} // namespace tessivar
