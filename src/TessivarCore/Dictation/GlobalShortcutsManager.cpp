/*
 * Turns a desktop-wide key combination into starting and stopping dictation. Each press is stored
 * with its arrival time, and a single listener coroutine works through the queue, so a press made
 * during a slow start or stop waits its turn. The listener drops presses that follow an accepted
 * one too closely, then toggles the recording through the engine. initialize() must come first, as
 * it supplies the engine and the permissions and binds the keys; deinitialize() undoes this and
 * makes a suspended listener obsolete by raising m_listener.
 */
#include "TessivarCore/Dictation/GlobalShortcutsManager.h"

#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/X11GlobalShortcut.h"
#include "TessivarCore/CoreLog.h"

#include <QGuiApplication>

#include <array>
#include <exception>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using platform::KeyCombination;
using platform::Modifier;

// Counted from the last accepted press, not the last press. After one accepted at 0 ms, presses at
// 200 and 290 ms are dropped and one at 300 ms passes, since the comparison is strict.
constexpr auto debounceInterval = 300ms;

// Option+Space of the product is Alt+Space; most window managers keep that for
// their window menu, and then Ctrl+Alt+Space serves.
const std::array<KeyCombination, 2> bindings { {
    { "space", platform::modifiers({ Modifier::alt }) },
    { "space", platform::modifiers({ Modifier::control, Modifier::alt }) },
} };

const platform::Logger logger = coreLogger("GlobalShortcutsManager");

std::shared_ptr<platform::GlobalShortcut> desktopShortcut()
{
    try {
        // When the desktop offers no such shortcut the manager gets a null pointer and still
        // works, only without a global key; that is why each use of m_shortcut is tested.
        return std::make_shared<platform::X11GlobalShortcut>();
    } catch (const platform::DesktopError& error) {
        logger.info(std::string("[GlobalShortcutsManager] ") + error.what());
        return nullptr;
    }
}

} // namespace

GlobalShortcutsManager::GlobalShortcutsManager(
    std::shared_ptr<platform::GlobalShortcut> shortcut, SoundManager& sounds, Clock& clock)
    : m_shortcut(std::move(shortcut))
    , m_sounds(sounds)
    , m_clock(clock)
{
}

GlobalShortcutsManager::~GlobalShortcutsManager()
{
    // The bound callback holds a plain this pointer, so it must be released before the manager
    // goes.
    if (m_shortcut)
        m_shortcut->unbind();
}

GlobalShortcutsManager& GlobalShortcutsManager::shared()
{
    static GlobalShortcutsManager manager(desktopShortcut(), SoundManager::shared(), QtClock::shared());
    return manager;
}

std::optional<KeyCombination> GlobalShortcutsManager::boundCombination() const
{
    return m_shortcut ? m_shortcut->boundCombination() : std::nullopt;
}

std::optional<KeyCombination> GlobalShortcutsManager::dictationCombination() const
{
    if (!m_shortcut)
        return std::nullopt;
    // What is really bound wins; before a binding exists, the shortcut is asked which of the
    // candidates is available.
    if (auto bound = m_shortcut->boundCombination())
        return bound;
    return m_shortcut->firstAvailable(bindings);
}

void GlobalShortcutsManager::initialize(
    std::shared_ptr<DictationEngine> engineCoordinator, std::shared_ptr<PermissionManager> permissionManager)
{
    if (m_isInitialized) {
        logger.info("[GlobalShortcutsManager] Already initialized, skipping");
        return;
    }
    logger.info("[GlobalShortcutsManager] Starting initialization...");
    const QString desktopEntry = QGuiApplication::desktopFileName();
    logger.info("[GlobalShortcutsManager] App bundle ID: "
        + (desktopEntry.isEmpty() ? std::string("unknown") : desktopEntry.toStdString()));
    // Stored before the keys are bound, so that the first press already finds its engine and
    // permissions.
    m_dependencyHolder = DependencyHolder { std::move(engineCoordinator), std::move(permissionManager) };
    logger.info(std::string("[GlobalShortcutsManager] Shortcut name: ") + shortcutName);
    setupGlobalHotkey();
    // Set even when no combination could be bound. Another initialize() is then skipped, so a new
    // attempt needs deinitialize() first.
    m_isInitialized = true;
    logger.info("[GlobalShortcutsManager] Keyboard shortcuts initialized successfully");
}

void GlobalShortcutsManager::setupGlobalHotkey()
{
    logger.info("[GlobalShortcutsManager] Setting up global hotkey...");
    // A listener suspended under the old number sees the mismatch before it takes another press,
    // and exits.
    ++m_listener;
    m_presses.clear();
    logger.info("[GlobalShortcutsManager] Setting default shortcut (Option+Space)");
    std::optional<KeyCombination> bound;
    if (m_shortcut)
        bound = m_shortcut->bind(bindings, [this] { keyPressed(); });
    if (bound)
        logger.info("[GlobalShortcutsManager] Shortcut verified successfully: " + bound->description());
    else
        logger.info("[GlobalShortcutsManager] Shortcut verification failed");
    logger.info("[GlobalShortcutsManager] Starting async event listener...");
    logger.info("[GlobalShortcutsManager] Global hotkey listener registered");
}

void GlobalShortcutsManager::deinitialize()
{
    logger.info("[GlobalShortcutsManager] Deinitializing...");
    ++m_listener;
    // Drops the waiting presses only. One already being handled runs to its end on its own copy of
    // the dependencies.
    m_presses.clear();
    if (m_shortcut)
        m_shortcut->unbind();
    m_dependencyHolder.reset();
    m_isInitialized = false;
    logger.info("[GlobalShortcutsManager] Deinitialized");
}

void GlobalShortcutsManager::pressedInApplication()
{
    // Shares the queue with the global key, so if both report the same press within the debounce
    // interval it counts once.
    if (m_isInitialized && boundCombination())
        keyPressed();
}

void GlobalShortcutsManager::keyPressed()
{
    // The time is taken on arrival, before any waiting in the queue, because the debounce compares
    // arrivals.
    m_presses.push_back(m_clock.now());
    if (!m_listenerRunning)
        listen(m_listener);
}

QCoro::Task<void> GlobalShortcutsManager::listen(uint64_t listener)
{
    m_listenerRunning = true;
    std::weak_ptr<bool> alive = m_alive;
    while (!m_presses.empty()) {
        if (listener != m_listener) {
            logger.info("[GlobalShortcutsManager] Listener task cancelled, exiting");
            break;
        }
        // Say a press at 0 ms starts a recording, which takes 2 s, and a second press comes at 200
        // ms. It is looked at only after 2 s, but the stored times still differ by 200 ms, so it
        // is dropped and does not stop the recording.
        const Clock::TimePoint press = m_presses.front();
        m_presses.pop_front();
        // Measured between arrivals: a slow start must not let a double press through.
        if (m_lastAcceptedPress && press - *m_lastAcceptedPress < debounceInterval) {
            logger.info("[GlobalShortcutsManager] Debounced rapid keypress (within 300ms)");
            continue;
        }
        m_lastAcceptedPress = press;
        logger.info("[GlobalShortcutsManager] SHORTCUT TRIGGERED!");
        co_await handleShortcutTriggered();
        // Tested before the loop condition, which would otherwise read the queue of a destroyed
        // manager.
        if (alive.expired())
            co_return;
    }
    // Nothing suspends between finding the queue empty and this line, so a later press on the same
    // thread finds no listener running and starts one.
    m_listenerRunning = false;
}

QCoro::Task<void> GlobalShortcutsManager::handleShortcutTriggered()
{
    if (!m_dependencyHolder) {
        logger.info("[GlobalShortcutsManager] Dependencies not available");
        m_sounds.beep();
        co_return;
    }
    // Held for the whole press, whatever deinitialize() does meanwhile.
    const DependencyHolder dependencies = *m_dependencyHolder;
    logger.info(std::string("[GlobalShortcutsManager] Keyboard shortcut triggered - isRecording: ")
        + (dependencies.engineCoordinator->isRecording.get() ? "true" : "false"));
    // Checked ahead of both branches, so without the microphone permission a press neither starts
    // nor stops anything and only beeps.
    if (dependencies.permissionManager->microphoneStatus.get() != PermissionStatus::authorized) {
        logger.info("[GlobalShortcutsManager] Critical permissions not granted");
        m_sounds.beep();
        co_return;
    }
    // The engine's own flag decides at the moment the press is handled, so a queued press acts on
    // the state the previous one left behind.
    if (dependencies.engineCoordinator->isRecording.get()) {
        logger.info("[GlobalShortcutsManager] Stopping recording...");
        co_await dependencies.engineCoordinator->stopRecording();
        co_return;
    }
    logger.info("[GlobalShortcutsManager] Starting recording...");
    // A refused start must not escape into listen(), which still has to clear its running flag and
    // serve later presses. No member is used after the wait, so no token is needed here.
    try {
        co_await dependencies.engineCoordinator->startRecording();
    } catch (const std::exception& error) {
        logger.info(std::string("[GlobalShortcutsManager] Failed to start recording: ") + error.what());
    }
}

} // namespace tessivar
