#include "TessivarCore/Dictation/TextPaster.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/XTestKeyInjector.h"
#include "TessivarCore/Services/Background.h"
#include "TessivarCore/Services/Diagnostics.h"

#include <QPointer>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using platform::Selection;

constexpr auto settleBeforeChord = 50ms;
constexpr auto restoreDelay = 500ms;

void print(std::string_view line)
{
    printDiagnostic("TextPaster", line);
}

// A key injector for a process without a display: nothing can be pressed, for
// the reason the display gave.
class NoKeyInjector final : public platform::KeyInjector {
public:
    explicit NoKeyInjector(platform::DesktopError reason)
        : m_reason(std::move(reason))
    {
    }

    bool canInjectKeys() const override { return false; }
    std::optional<std::string> focusedWindowClass() override { return std::nullopt; }
    platform::Outcome<platform::DesktopError> press(const platform::KeyCombination&) override { return m_reason; }
    platform::Outcome<platform::DesktopError> type(const std::string&) override { return m_reason; }

private:
    platform::DesktopError m_reason;
};

std::shared_ptr<platform::KeyInjector> desktopKeyInjector()
{
    try {
        return std::make_shared<platform::XTestKeyInjector>();
    } catch (const platform::DesktopError& error) {
        print(std::string("[TextPaster] ") + error.what());
        return std::make_shared<NoKeyInjector>(error);
    }
}

// "SUCCESS", or "FAILED" with the reason the keys could not be sent.
std::string outcomeText(const platform::Outcome<platform::DesktopError>& sent)
{
    return sent ? "SUCCESS" : "FAILED - " + sent.reason();
}

} // namespace

TextPaster::TextPaster(platform::Pasteboard& pasteboard, std::shared_ptr<platform::KeyInjector> keys,
    platform::AccessibilityTrust& trust, Clock& clock)
    : m_pasteboard(pasteboard)
    , m_keys(std::move(keys))
    , m_trust(trust)
    , m_clock(clock)
{
}

TextPaster& TextPaster::shared()
{
    static platform::QtPasteboard pasteboard;
    static platform::X11AccessibilityTrust trust;
    static TextPaster paster(pasteboard, desktopKeyInjector(), trust, QtClock::shared());
    return paster;
}

QCoro::Task<void> TextPaster::pasteText(std::string text)
{
    if (text.empty())
        co_return;
    print("[TextPaster] Attempting to paste text: " + platform::privateText(text));
    const bool trusted = m_trust.isProcessTrusted();
    print(std::string("[TextPaster] Accessibility permission: ") + (trusted ? "GRANTED" : "NOT GRANTED"));
    if (!trusted) {
        print("[TextPaster] ❌ Cannot paste - accessibility permission not granted");
        print("[TextPaster] App needs to be added to System Preferences > Privacy & Security > Accessibility");
        co_return;
    }
    const platform::PasteChord chord = chordForFocusedWindow();
    SavedContents saved = saveContents(chord.selection);
    writeText(text, chord.selection);
    const bool verified = m_pasteboard.text(Selection::clipboard) == text;
    print(std::string("[TextPaster] Clipboard verification: ") + (verified ? "SUCCESS" : "FAILED"));
    const uint64_t generation = ++m_generation;
    m_pending = PendingRestore { std::move(saved), text, generation };

    QPointer<TextPaster> self(this);
    auto keys = m_keys;
    co_await m_clock.sleep(settleBeforeChord);
    // The chord is pressed on a worker: the main thread must go on answering the
    // target's requests for the clipboard while it reads the text.
    auto pressing = runInBackground([keys, combination = chord.keys] { return keys->press(combination); });
    const auto pressed = co_await pressing;
    print("[TextPaster] Paste simulation: " + outcomeText(pressed));
    if (self)
        self->restoreLater(generation);
}

QCoro::Task<void> TextPaster::typeText(std::string text)
{
    if (text.empty())
        co_return;
    print("[TextPaster] Typing text character by character: " + platform::privateText(text));
    auto typing = runInBackground([keys = m_keys, text] { return keys->type(text); });
    const auto typed = co_await typing;
    if (!typed)
        print("[TextPaster] Typing failed - " + typed.reason());
}

platform::PasteChord TextPaster::chordForFocusedWindow()
{
    return platform::pasteChordFor(m_keys->focusedWindowClass().value_or(""));
}

TextPaster::SavedContents TextPaster::saveContents(Selection chordSelection)
{
    // While an earlier paste waits for its restore, the pasteboard holds that
    // paste's text, not the user's: keep what the earlier paste saved instead.
    const bool earlierPastePending = m_pending && m_pasteboard.text(Selection::clipboard) == m_pending->text;
    SavedContents saved = earlierPastePending
        ? m_pending->saved
        : SavedContents { m_pasteboard.contents(Selection::clipboard), std::nullopt };
    if (chordSelection == Selection::primary && !saved.primary)
        saved.primary = m_pasteboard.contents(Selection::primary);
    return saved;
}

void TextPaster::writeText(const std::string& text, Selection chordSelection)
{
    m_pasteboard.writeText(Selection::clipboard, text);
    if (chordSelection == Selection::primary)
        m_pasteboard.writeText(Selection::primary, text);
    print("[TextPaster] Clipboard set success: true");
}

QCoro::Task<void> TextPaster::restoreLater(uint64_t generation)
{
    QPointer<TextPaster> self(this);
    co_await m_clock.sleep(restoreDelay);
    // A later paste took over the saved contents and restores them itself.
    if (!self || !self->m_pending || self->m_pending->generation != generation)
        co_return;
    const PendingRestore pending = std::move(*self->m_pending);
    self->m_pending.reset();
    self->restore(pending);
}

void TextPaster::restore(const PendingRestore& pending)
{
    bool restored = false;
    // Only while our text is still there: anything else the user copied meanwhile stays.
    if (!pending.saved.clipboard.empty() && m_pasteboard.text(Selection::clipboard) == pending.text) {
        m_pasteboard.write(Selection::clipboard, pending.saved.clipboard);
        restored = true;
    }
    if (pending.saved.primary && !pending.saved.primary->empty()
        && m_pasteboard.text(Selection::primary) == pending.text) {
        m_pasteboard.write(Selection::primary, *pending.saved.primary);
        restored = true;
    }
    if (restored)
        print("[TextPaster] Clipboard restored");
}

} // namespace tessivar
