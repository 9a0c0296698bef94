// The one observable state of the application: live status, the recent
// transcripts of this run and every user setting. Settings are read once, at
// creation, and each assignment of one is written to the user defaults at
// once; launch at login is kept by the login-item service instead. Every
// member is a Published, and any assignment also announces itself on the
// object's change signal, which views use to redraw. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/LoginItem.h"
#include "Platform/Desktop/UserDefaults.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/State/AppRule.h"
#include "TessivarCore/State/AppStatus.h"
#include "TessivarCore/State/Persona.h"
#include "TessivarCore/State/TranscriptItem.h"

namespace tessivar {

class AppState {
public:
    static constexpr double defaultSilenceTimeoutSeconds = 15.0;
    static constexpr std::int64_t defaultHistoryRetentionDays = 30;

    AppState(platform::UserDefaults& defaults, platform::LoginItem& loginItem);
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

private:
    // Declared first: the members below read them while they are made.
    platform::UserDefaults& m_defaults;
    platform::LoginItem& m_loginItem;
    std::optional<platform::DefaultsValue> m_unreadablePersonas;
    std::optional<platform::DefaultsValue> m_unreadableAppRules;
    bool m_correctingLaunchAtLogin = false;

public:
    // Live values, never stored.
    Published<AppStatus> status { AppStatus::idle };
    Published<bool> isRecording { false };
    Published<bool> isProcessing { false };
    Published<std::string> currentTranscript;
    Published<std::vector<TranscriptItem>> recentTranscripts; // newest first
    Published<std::optional<std::string>> errorMessage;

    // Settings, written through on every assignment.
    Published<bool> hasCompletedOnboarding;
    Published<bool> autoPasteEnabled;
    Published<double> silenceTimeoutSeconds;
    Published<std::int64_t> historyRetentionDays;
    Published<bool> launchAtLogin;
    Published<bool> personasEnabled;
    Published<std::optional<std::string>> selectedPersonaId;
    Published<std::vector<Persona>> allPersonas; // built-ins, then the user's
    Published<bool> useSmartAppDetection;
    Published<std::vector<AppRule>> appRules; // newest addition last
    Published<bool> showPersonaDiscardConfirmation;
    Published<bool> showPersonaDeleteConfirmation;
    Published<bool> showAppRuleDeleteConfirmation;
    Published<bool> soundFeedbackEnabled;
    Published<std::optional<std::string>> selectedAIProviderId;
    Published<std::optional<std::string>> selectedOpenRouterModelId;

    // Where the settings are kept; also holds the shell's one-time markers.
    platform::UserDefaults& userDefaults() const { return m_defaults; }

    // Tells the observer of every assignment of any member, before it lands.
    [[nodiscard]] Subscription subscribeToChanges(std::function<void()> observer);

    // The instruction of the selected persona; empty when none applies.
    std::string currentInstruction() const;
    // The persona of the application's rule while smart app detection is on.
    std::optional<std::string> getPersonaForApp(const std::string& bundleIdentifier) const;
    // The mean words per minute of up to ten newest rated transcripts; 0
    // with fewer than three.
    int averageWPM() const;

    // The stored list of the user's personas could not be read: it is kept
    // aside, unchanged, and those made since are stored beside it.
    bool hasUnreadablePersonas() const;

    void addPersona(Persona persona);
    void updatePersona(const Persona& persona);
    void deletePersona(const std::string& id);
    void addAppRule(AppRule rule);
    void updateAppRule(const AppRule& rule);
    void deleteAppRule(const std::string& id);
    // The stored rules could not be read: they are kept aside, unchanged,
    // and the rules made since are stored beside them.
    bool hasUnreadableAppRules() const;

private:
    void observeOwnMembers();
    void storePersonas(const std::vector<Persona>& personas);
    void storeAppRules(const std::vector<AppRule>& rules);
    void keepUnreadable(std::string_view key, std::optional<platform::DefaultsValue>& unreadable);
    void storeOptionalString(std::string_view key, const std::optional<std::string>& value);
    void setLaunchAtLogin(bool enabled);

    ObserverList<> m_changeObservers;
    std::vector<Subscription> m_ownSubscriptions;
};

} // namespace tessivar
