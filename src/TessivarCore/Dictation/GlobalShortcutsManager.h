// The global dictation shortcut, toggleDictation: Alt+Space, or Ctrl+Alt+Space
// where the window manager holds Alt+Space. Each accepted press stops a running
// recording or starts one; presses are handled one after another, a press within
// 0.3 s of the last accepted one is ignored, and a press without a microphone
// permission is refused with the alert sound. Main thread only.
#pragma once

#ifndef Q_MOC_RUN
#include "Platform/Desktop/GlobalShortcut.h"
#include "TessivarCore/Dictation/DictationEngine.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/Services/SoundManager.h"

#include <QCoroTask>
#endif

#include <deque>
#include <memory>
#include <optional>

namespace tessivar {

class GlobalShortcutsManager {
public:
    static constexpr auto shortcutName = "toggleDictation";

    // The shortcut may be null when there is no display; then nothing is bound.
    GlobalShortcutsManager(std::shared_ptr<platform::GlobalShortcut> shortcut, SoundManager& sounds, Clock& clock);
    ~GlobalShortcutsManager();

    static GlobalShortcutsManager& shared();

    bool isInitialized() const { return m_isInitialized; }
    void initialize(
        std::shared_ptr<DictationEngine> engineCoordinator, std::shared_ptr<PermissionManager> permissionManager);
    void deinitialize();

    // The keys the shortcut really holds, for the interface to name; none when unbound.
    std::optional<platform::KeyCombination> boundCombination() const;
    // The keys a user will press to dictate: those bound, else those the
    // shortcut would take if it were bound now; none when it can take none.
    std::optional<platform::KeyCombination> dictationCombination() const;

    // A press of the bound keys that reached a window of ours instead of the
    // binding (one that holds the keyboard, as an open popover does): handled
    // as a press of the shortcut.
    void pressedInApplication();
    // A press handed over by "tessivar --toggle", which the user binds to keys of
    // their choice where the desktop binds none for programs.
    void pressedByCommand();

private:
    struct DependencyHolder {
        std::shared_ptr<DictationEngine> engineCoordinator;
        std::shared_ptr<PermissionManager> permissionManager;
    };

    void setupGlobalHotkey();
    void keyPressed();
    QCoro::Task<void> listen(uint64_t listener);
    QCoro::Task<void> handleShortcutTriggered();

    std::shared_ptr<platform::GlobalShortcut> m_shortcut;
    SoundManager& m_sounds;
    Clock& m_clock;
    bool m_isInitialized = false;
    std::optional<DependencyHolder> m_dependencyHolder;
    // The presses not yet handled, by the time they arrived.
    std::deque<Clock::TimePoint> m_presses;
    std::optional<Clock::TimePoint> m_lastAcceptedPress;
    uint64_t m_listener = 0;
    bool m_listenerRunning = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
