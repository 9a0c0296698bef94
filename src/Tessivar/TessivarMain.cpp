#include "Tessivar/TessivarMain.h"

#include <QApplication>
#include <QEvent>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/JsonUserDefaults.h"
#include "Platform/Desktop/LoginItem.h"
#include "Platform/Desktop/MicrophonePermission.h"
#include "Platform/Desktop/SettingsLinks.h"
#include "Platform/Desktop/SingleInstance.h"
#include "Platform/Desktop/TerminationSignals.h"
#include "Platform/Desktop/XTestKeyInjector.h"
#include "Tessivar/PersonasEngineRewriter.h"
#include "Tessivar/TessivarAppDelegate.h"
#include "TessivarCore/Services/Clock.h"

namespace tessivar {
namespace {

constexpr int largestHeapBlock = 32 << 20; // bytes

bool hasDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// What a later start of the program asks of the running one.
QString instanceMessage(int argc, char** argv)
{
    if (argc > 1)
        return "open " + QString::fromLocal8Bit(argv[1]);
    return "show";
}

// Holds back the application's quit until the delegate has delivered what is
// finished; the delegate then ends the event loop itself.
class QuitGuard final : public QObject {
public:
    explicit QuitGuard(std::weak_ptr<TessivarAppDelegate> delegate)
        : m_delegate(std::move(delegate))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        if (auto delegate = m_delegate.lock())
            delegate->requestTermination();
        return true;
    }

private:
    std::weak_ptr<TessivarAppDelegate> m_delegate;
};

// A run that was ended while it pressed the paste chord left those keys down,
// and every key the user pressed afterwards would carry them.
void releaseKeysLeftHeld()
{
    try {
        platform::XTestKeyInjector().releaseKeysLeftHeld();
    } catch (const platform::DesktopError&) {
        // No X display: no key of ours can be down.
    }
}

} // namespace

int TessivarMain::main(int argc, char** argv)
{
    if (!hasDisplay()) {
        std::fputs("tessivar: no display to show on; start Tessivar inside a desktop session\n", stderr);
        return 1;
    }
    // Blocks of up to 32 MB come from the heap, not each from a mapping of its
    // own: loading the speech networks allocates and frees many blocks of a few
    // megabytes, and fresh mappings for each (the allocator's starting rule)
    // made the launch 400 ms slower. The heap is handed back after the load and
    // after each dictation.
    mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tessivar");
    QApplication::setDesktopFileName("tessivar");
    QApplication::setQuitOnLastWindowClosed(false);

    platform::SingleInstance instance;
    if (instance.claim(instanceMessage(argc, argv)) == platform::SingleInstance::Role::handedOver)
        return 0;
    releaseKeysLeftHeld();

    platform::X11AccessibilityTrust accessibility;
    platform::DesktopSettingsLinks settingsLinks;
    auto delegate = std::make_shared<TessivarAppDelegate>(TessivarAppDelegate::Environment {
        .defaults = platform::JsonUserDefaults::standard(),
        .loginItem = platform::AutostartLoginItem::standard(),
        .microphonePermission = std::make_shared<platform::PulseMicrophonePermission>(),
        .accessibility = accessibility,
        .settingsLinks = settingsLinks,
        .clock = QtClock::shared(),
        .makeRewriter = [](AppState& state) { return std::make_unique<PersonasEngineRewriter>(state); },
    });
    instance.onMessage
        = [&delegate](const QString& message) { delegate->handleInstanceMessage(message.toStdString()); };
    QuitGuard quitGuard(delegate);
    application.installEventFilter(&quitGuard);
    platform::TerminationSignals terminationSignals([&delegate] { delegate->requestTermination(); });

    delegate->applicationDidFinishLaunching();
    const int status = QApplication::exec();
    delegate->applicationWillTerminate();
    // Work on other threads (a model download, say) may still use the process's
    // shared objects: the process ends here, once its own work is saved,
    // without tearing those down under it.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace tessivar
