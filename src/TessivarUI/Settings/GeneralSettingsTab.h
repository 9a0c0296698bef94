// The General page of the settings window: the speech model's state with a
// retry of its download, the input device, the language and shortcut facts,
// the behaviour settings (launch at login, auto-paste, the auto-stop timeout,
// audio cues), the dictation speed and the version with its update check.
// Every control works on the application state, which stores each change at
// once; the page keeps nothing of its own and follows its sources live.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#ifndef Q_MOC_RUN
#include "Platform/Desktop/SettingsLinks.h"
#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarCore/State/SettingsViewModel.h"
#endif

namespace tessivar {

class Card;
class MenuPicker;
class SecondaryButton;
class Switch;
class SymbolLabel;
class TextLabel;
class WrappedText;

// The application's update checks, as the page uses them.
struct UpdateControls {
    std::string currentVersion;
    Published<bool>& isCheckingForUpdates;
    std::function<void()> checkForUpdates;
};

class GeneralSettingsTab : public QWidget {
    Q_OBJECT
public:
    struct Services {
        UpdateControls updates;
        platform::SettingsLinks& settingsLinks;
    };

    GeneralSettingsTab(AppState& appState, SettingsViewModel& settingsViewModel,
        EngineCoordinatorViewModel& engineCoordinator, PermissionManager& permissionManager, Services services,
        QWidget* parent = nullptr);

    // The parts a test looks at or drives.
    Switch* launchAtLoginSwitch() const { return m_launchAtLogin; }
    Switch* autoPasteSwitch() const { return m_autoPaste; }
    Switch* audioCuesSwitch() const { return m_audioCues; }
    MenuPicker* autoStopPicker() const { return m_autoStop; }
    SecondaryButton* downloadModelButton() const { return m_downloadModel; }
    SecondaryButton* soundSettingsButton() const { return m_soundSettings; }
    SecondaryButton* checkForUpdatesButton() const { return m_checkForUpdates; }
    QString modelStatusText() const;
    bool showsErrorStrip() const;
    QString errorText() const;
    bool showsAccessibilityNotice() const;
    QString speedText() const;
    QString speedCaption() const;
    QString versionText() const;

private:
    QWidget* speechEngineSection();
    QWidget* modelRow();
    QWidget* errorStrip();
    QWidget* audioInputSection();
    QWidget* languageSection();
    QWidget* shortcutSection();
    QWidget* behaviorSection();
    QWidget* accessibilityNotice();
    QWidget* statisticsSection();
    QWidget* updatesSection();
    void observe();
    void showModelReadiness(bool ready);
    void showEngineError(const std::optional<std::string>& error);
    void showAutoPaste(bool hasAccessibility, bool enabled);
    void showSpeed();
    void downloadModel();

    AppState& m_appState;
    SettingsViewModel& m_settingsViewModel;
    EngineCoordinatorViewModel& m_engineCoordinator;
    PermissionManager& m_permissionManager;
    Services m_services;

    TextLabel* m_statusWord = nullptr;
    SymbolLabel* m_statusDot = nullptr;
    QWidget* m_errorRow = nullptr;
    Card* m_errorStrip = nullptr;
    WrappedText* m_errorText = nullptr;
    SecondaryButton* m_downloadModel = nullptr;
    SecondaryButton* m_soundSettings = nullptr;
    Switch* m_launchAtLogin = nullptr;
    Switch* m_autoPaste = nullptr;
    QWidget* m_accessibilityNotice = nullptr;
    MenuPicker* m_autoStop = nullptr;
    Switch* m_audioCues = nullptr;
    TextLabel* m_speed = nullptr;
    TextLabel* m_speedCaption = nullptr;
    TextLabel* m_version = nullptr;
    SecondaryButton* m_checkForUpdates = nullptr;
    std::vector<Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
