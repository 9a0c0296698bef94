// The names under which the application keeps its settings in the user
// defaults, and the onboarding flag that the shell reads and writes directly.
#pragma once

#include <string_view>

#include "Platform/Desktop/UserDefaults.h"

namespace tessivar::defaults_keys {

inline constexpr std::string_view hasCompletedOnboarding = "hasCompletedOnboarding";
inline constexpr std::string_view autoPasteEnabled = "autoPasteEnabled";
inline constexpr std::string_view silenceTimeoutSeconds = "silenceTimeoutSeconds";
inline constexpr std::string_view historyRetentionDays = "historyRetentionDays";
inline constexpr std::string_view personasEnabled = "personasEnabled";
inline constexpr std::string_view selectedPersonaId = "selectedPersonaId";
inline constexpr std::string_view userPersonas = "userPersonas";
inline constexpr std::string_view useSmartAppDetection = "useSmartAppDetection";
inline constexpr std::string_view appRules = "appRules";
inline constexpr std::string_view showPersonaDiscardConfirmation = "showPersonaDiscardConfirmation";
inline constexpr std::string_view showPersonaDeleteConfirmation = "showPersonaDeleteConfirmation";
inline constexpr std::string_view showAppRuleDeleteConfirmation = "showAppRuleDeleteConfirmation";
inline constexpr std::string_view soundFeedbackEnabled = "soundFeedbackEnabled";
inline constexpr std::string_view selectedAIProviderId = "selectedAIProviderId";
inline constexpr std::string_view selectedOpenRouterModelId = "selectedOpenRouterModelId";
inline constexpr std::string_view autoPasteConfigured = "autoPasteConfigured";

// A stored list that could not be read is kept under its key plus this
// suffix before the list is first written again.
inline constexpr std::string_view unreadableSuffix = ".unreadable";

} // namespace tessivar::defaults_keys

namespace tessivar {

// The onboarding flag; false until it was set.
inline bool hasCompletedOnboarding(const platform::UserDefaults& defaults)
{
    return defaults.booleanReading(defaults_keys::hasCompletedOnboarding);
}

inline void setHasCompletedOnboarding(platform::UserDefaults& defaults, bool completed)
{
    defaults.set(defaults_keys::hasCompletedOnboarding, completed);
}

} // namespace tessivar
