// Stand-ins for the desktop services, for tests of the logic above them. Each
// records what was asked of it and answers what the test sets.
#pragma once

#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/GlobalShortcut.h"
#include "Platform/Desktop/KeyInjector.h"
#include "Platform/Desktop/Microphone.h"
#include "Platform/Desktop/MicrophonePermission.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Desktop/SettingsLinks.h"
#include "Platform/Desktop/Sounds.h"
#include "Platform/Desktop/Workspace.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Keeps one set of contents per selection in memory. Tests can fill held directly or go through
// the write methods, and both show up in later reads.
class FakePasteboard final : public platform::Pasteboard {
public:
    std::map<platform::Selection, platform::PasteboardContents> held;
    // Selections whose owner never answers: their contents cannot be read.
    std::set<platform::Selection> silent;
    // When set, reads answer in a later turn of the event loop, as another program does.
    bool answersLater = false;

    // Looks straight into held and pays no heed to silent, so a test can still inspect a selection
    // that readContents refuses to read. A selection never written gives empty contents.
    platform::PasteboardContents contents(platform::Selection selection) const override
    {
        auto found = held.find(selection);
        return found == held.end() ? platform::PasteboardContents {} : found->second;
    }
    // An unreadable selection gives nullopt, which differs from the empty contents of a readable
    // one. Both silent and held are consulted after the wait, so a test can change them while the
    // read is pending.
    QCoro::Task<std::optional<platform::PasteboardContents>> readContents(platform::Selection selection) override
    {
        if (answersLater) {
            Later later;
            co_await later;
        }
        if (silent.count(selection))
            co_return std::nullopt;
        co_return contents(selection);
    }
    void write(platform::Selection selection, const platform::PasteboardContents& contents) override
    {
        held[selection] = contents;
    }
    void writeText(platform::Selection selection, const std::string& text) override
    {
        // Replaces everything the selection held, so other formats from an earlier write are gone.
        held[selection] = { { { "text/plain", text } } };
    }
    std::optional<std::string> text(platform::Selection selection) const override { return contents(selection).text(); }

private:
    // Suspends the awaiting read and resumes it from the event loop.
    struct Later {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> read)
        {
            // The queued connection matters: a direct call would resume the read at once on the
            // same thread. The read finishes only when the application's event loop runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [read] { read.resume(); }, Qt::QueuedConnection);
        }
        void await_resume() const noexcept { }
    };
};

// The injectable flag is both the answer to canInjectKeys and the result of press and type.
// Attempts are recorded even when they report failure.
class FakeKeyInjector final : public platform::KeyInjector {
public:
    bool injectable = true;
    std::optional<std::string> windowClass = "mousepad";
    std::vector<platform::KeyCombination> pressed;
    // Shared by press and type in call order, so after one of each it has two entries while
    // pressed and typed have one apiece.
    std::vector<std::thread::id> pressingThreads;

    bool canInjectKeys() const override { return injectable; }
    std::optional<std::string> focusedWindowClass() override { return windowClass; }
    // Runs at each press, on the pressing thread.
    std::function<void()> whilePressing;

    bool press(const platform::KeyCombination& combination) override
    {
        // Runs before the key is recorded, so the hook sees pressed without the current
        // combination.
        if (whilePressing)
            whilePressing();
        pressed.push_back(combination);
        pressingThreads.push_back(std::this_thread::get_id());
        return injectable;
    }
    std::vector<std::string> typed;
    bool type(const std::string& text) override
    {
        typed.push_back(text);
        pressingThreads.push_back(std::this_thread::get_id());
        return injectable;
    }
};

class FakeAccessibilityTrust final : public platform::AccessibilityTrust {
public:
    bool trusted = true;
    int checks = 0;
    bool isProcessTrusted() override
    {
        ++checks;
        return trusted;
    }
};

// The answer to a request and the current permission are independent: granting a request leaves
// permission as it was, and a test that wants the change must set it.
class FakeMicrophonePermission final : public platform::MicrophonePermission {
public:
    platform::RecordPermission permission = platform::RecordPermission::granted;
    bool answer = true;
    int requests = 0;
    platform::RecordPermission recordPermission() override { return permission; }
    bool requestRecordPermission() override
    {
        ++requests;
        return answer;
    }
};

class FakeSettingsLinks final : public platform::SettingsLinks {
public:
    std::set<platform::SettingsPane> available { platform::SettingsPane::accessibilityPrivacy };
    std::vector<platform::SettingsPane> opened;
    bool open(platform::SettingsPane pane) override
    {
        // The attempt is recorded first, so opened also lists panes that were not available and
        // for which the result is false.
        opened.push_back(pane);
        return available.count(pane) > 0;
    }
};

// A sound never ends by itself here. Its handler waits in unfinished, at the same index as its
// name in played, until the test calls it.
class FakeSounds final : public platform::Sounds {
public:
    std::vector<std::string> played;
    std::vector<FinishedHandler> unfinished;
    bool play(std::string_view name, FinishedHandler onFinished) override
    {
        // An unknown name is refused without a trace: neither the name nor the handler is kept.
        if (name != "Purr" && name != "Pop" && name != "Glass" && name != "Basso" && name != "beep")
            return false;
        played.emplace_back(name);
        unfinished.push_back(std::move(onFinished));
        return true;
    }
};

// Requests are answered from grantsOnRequest and do not alter status. Posting is recorded whatever
// the status is, so holding back an unauthorised notification is up to the code under test.
class FakeNotifications final : public platform::Notifications {
public:
    platform::NotificationAuthorization status = platform::NotificationAuthorization::authorized;
    bool grantsOnRequest = true;
    int requests = 0;
    struct Posted {
        std::string identifier, title, body;
    };
    std::vector<Posted> posted;

    QCoro::Task<platform::NotificationAuthorization> authorization() override { co_return status; }
    QCoro::Task<bool> requestAuthorization() override
    {
        ++requests;
        co_return grantsOnRequest;
    }
    QCoro::Task<void> post(std::string identifier, std::string title, std::string body) override
    {
        posted.push_back({ std::move(identifier), std::move(title), std::move(body) });
        co_return;
    }
};

// Plays the part of a desktop where some combinations are already taken, listed in refused. The
// test triggers the bound one with press.
class FakeGlobalShortcut final : public platform::GlobalShortcut {
public:
    std::vector<platform::KeyCombination> refused;
    PressHandler handler;
    std::optional<platform::KeyCombination> bound;

    std::optional<platform::KeyCombination> bind(
        std::span<const platform::KeyCombination> candidates, PressHandler onPress) override
    {
        // The order of the candidates is their preference: with A and B offered and A refused, B
        // is bound. If all are refused, an earlier binding and its handler stay in place.
        for (const auto& candidate : candidates) {
            if (std::find(refused.begin(), refused.end(), candidate) == refused.end()) {
                bound = candidate;
                handler = std::move(onPress);
                return bound;
            }
        }
        return std::nullopt;
    }
    void unbind() override
    {
        bound.reset();
        handler = nullptr;
    }
    std::optional<platform::KeyCombination> firstAvailable(
        std::span<const platform::KeyCombination> candidates) override
    {
        for (const auto& candidate : candidates) {
            // The combination bound now counts as available even if it is also in refused. Unlike
            // bind, this only looks and changes nothing.
            if (candidate == bound || std::find(refused.begin(), refused.end(), candidate) == refused.end())
                return candidate;
        }
        return std::nullopt;
    }
    std::optional<platform::KeyCombination> boundCombination() const override { return bound; }
    void press()
    {
        // After unbind the handler is empty, and a press does nothing.
        if (handler)
            handler();
    }
};

class FakeWorkspace final : public platform::Workspace {
public:
    std::optional<platform::RunningApplication> front;
    ActivationHandler onActivation;

    std::optional<platform::RunningApplication> frontmostApplication() override { return front; }
    std::vector<platform::RunningApplication> runningApplications() override
    {
        // The list holds the front application alone, or nothing when there is none.
        return front ? std::vector { *front } : std::vector<platform::RunningApplication> {};
    }
    void setActivationHandler(ActivationHandler handler) override { onActivation = std::move(handler); }
    void activate(std::optional<platform::RunningApplication> application)
    {
        // The new front application is set before the handler runs, so a handler that asks for the
        // frontmost one gets the new one. Passing nullopt leaves no application in front.
        front = std::move(application);
        if (onActivation)
            onActivation();
    }
};

// A microphone whose blocks the test hands in, on the test's own thread.
class FakeMicrophone final : public platform::Microphone {
public:
    // Handed to the preparation and returned from start, so a test that wants another format must
    // set it before starting.
    platform::MicrophoneFormat format { 48000, 2 };
    // When set, start() fails as a missing sound server does, with this description.
    std::optional<std::string> failure;
    // The handler that the preparation returned. The test calls it to deliver a block, and it is
    // empty while the microphone is closed.
    BlockHandler onBlock;
    EndHandler onEnd;
    int starts = 0;
    int stops = 0;

    platform::MicrophoneFormat start(Preparation prepare, EndHandler end) override
    {
        // Counts attempts, including those that throw. A failure leaves the handlers as they were
        // and never calls the preparation.
        ++starts;
        if (failure)
            throw platform::DesktopError(platform::DesktopError::Kind::noSoundServer, *failure);
        // The preparation learns the format and returns the block handler before start returns, so
        // blocks can be delivered as soon as it has.
        onBlock = prepare(format);
        onEnd = std::move(end);
        return format;
    }
    void stop() override
    {
        ++stops;
        // Drops both handlers without calling onEnd. A test that wants the recording to end by
        // itself calls onEnd before stopping.
        onBlock = nullptr;
        onEnd = nullptr;
    }
    // Derived from the block handler rather than from the counters, so a failed first start does
    // not count as open.
    bool isOpen() const { return static_cast<bool>(onBlock); }
};

} // namespace testing_support
