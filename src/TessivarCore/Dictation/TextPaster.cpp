/*
 * Puts text into the focused window, either by pressing its paste chord with the text on the
 * clipboard or by typing it. A paste saves the clipboard, writes the text, presses the chord and
 * later puts the saved contents back. Pastes, typing and restores each hold the paster's single
 * turn while they work, so they do not mix. The paster may go while a coroutine is suspended,
 * which is why a QPointer is checked after a wait before members are used again.
 */
#include "TessivarCore/Dictation/TextPaster.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/XTestKeyInjector.h"
#include "TessivarCore/Services/Background.h"
#include "TessivarCore/Services/Diagnostics.h"

#include <QCoroSignal>
#include <QPointer>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using platform::Selection;

constexpr auto settleBeforeChord = 50ms;
// Counted from the end of the key press: the target has this long to read the text before the old
// contents return.
constexpr auto restoreDelay = 500ms;

void print(std::string_view line)
{
    printDiagnostic("TextPaster", line);
}

// A key injector for a process without a display: nothing can be pressed.
class NoKeyInjector final : public platform::KeyInjector {
public:
    bool canInjectKeys() const override { return false; }
    std::optional<std::string> focusedWindowClass() override { return std::nullopt; }
    bool press(const platform::KeyCombination&) override { return false; }
    bool type(const std::string&) override { return false; }
};

// Without a display the paster can still be built; its presses and typing then return false, which
// the log shows as FAILED.
std::shared_ptr<platform::KeyInjector> desktopKeyInjector()
{
    try {
        return std::make_shared<platform::XTestKeyInjector>();
    } catch (const platform::DesktopError& error) {
        print(std::string("[TextPaster] ") + error.what());
        return std::make_shared<NoKeyInjector>();
    }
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
    // The paster keeps references to the pasteboard and the trust, so they are declared first:
    // statics are destroyed in reverse order, and both outlive it.
    static platform::QtPasteboard pasteboard;
    static platform::X11AccessibilityTrust trust;
    static TextPaster paster(pasteboard, desktopKeyInjector(), trust, QtClock::shared());
    return paster;
}

// Holds the turn for one scope and frees it on every way out, early returns and exceptions
// included. It does nothing if the paster went during the work.
class TextPaster::Turn {
public:
    explicit Turn(TextPaster* paster)
        : m_paster(paster)
    {
    }
    ~Turn()
    {
        if (m_paster)
            m_paster->endTurn();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    QPointer<TextPaster> m_paster;
};

QCoro::Task<void> TextPaster::pasteText(std::string text)
{
    if (text.empty())
        co_return;
    print("[TextPaster] Attempting to paste text: " + platform::privateText(text));
    // Asked before a turn is taken, so a refused paste never touches the clipboard. typeText()
    // does not ask.
    const bool trusted = m_trust.isProcessTrusted();
    print(std::string("[TextPaster] Accessibility permission: ") + (trusted ? "GRANTED" : "NOT GRANTED"));
    if (!trusted) {
        print("[TextPaster] ❌ Cannot paste - accessibility permission not granted");
        print("[TextPaster] App needs to be added to System Preferences > Privacy & Security > Accessibility");
        co_return;
    }
    auto pasting = inTurn(&TextPaster::pasteInTurn, std::move(text));
    co_await pasting;
}

QCoro::Task<void> TextPaster::typeText(std::string text)
{
    if (text.empty())
        co_return;
    print("[TextPaster] Typing text character by character: " + platform::privateText(text));
    auto typing = inTurn(&TextPaster::typeInTurn, std::move(text));
    co_await typing;
}

// Runs one step with the turn held. A step must not await pasteText() or typeText(), which would
// wait for the very turn it holds.
QCoro::Task<void> TextPaster::inTurn(Step step, std::string text)
{
    auto waiting = takeTurn();
    if (!co_await waiting)
        co_return;
    Turn turn(this);
    auto working = (this->*step)(std::move(text));
    co_await working;
}

// False when the paster went while waiting.
QCoro::Task<bool> TextPaster::takeTurn()
{
    QPointer<TextPaster> self(this);
    // The signal wakes every waiter; the first to resume takes the turn, and the others find
    // m_inTurn set and wait again. self is tested first because m_inTurn cannot be read once the
    // paster is gone.
    while (self && m_inTurn) {
        auto ended = qCoro(this, &TextPaster::turnEnded);
        co_await ended;
    }
    if (!self)
        co_return false;
    // No suspension lies between the loop's last test and this line, so two waiters on the same
    // thread cannot both take the turn.
    m_inTurn = true;
    co_return true;
}

void TextPaster::endTurn()
{
    m_inTurn = false;
    // The next one goes on in a later turn of the event loop, not inside this one's end.
    QMetaObject::invokeMethod(this, &TextPaster::turnEnded, Qt::QueuedConnection);
}

QCoro::Task<void> TextPaster::pasteInTurn(std::string text)
{
    QPointer<TextPaster> self(this);
    // Chosen first, because the chord decides whether the primary selection must be saved and
    // written as well.
    const platform::PasteChord chord = chordForFocusedWindow();
    auto saving = saveContents(chord.selection);
    std::optional<SavedContents> saved = co_await saving;
    if (!self)
        co_return;
    if (!saved) {
        print("[TextPaster] The clipboard cannot be saved (its owner does not answer, or holds nothing that can be "
              "kept): typing the text instead, leaving the clipboard as it was");
        // Called directly, since this paste already holds the turn.
        auto typing = typeInTurn(std::move(text));
        co_await typing;
        co_return;
    }
    writeText(text, chord.selection);
    auto verifying = holdsText(Selection::clipboard, text);
    const bool verified = co_await verifying;
    if (!self)
        co_return;
    print(std::string("[TextPaster] Clipboard verification: ") + (verified ? "SUCCESS" : "FAILED"));
    // The number ties a restore to its paste. If paste 2 starts before paste 1 is restored,
    // m_pending carries 2; the restore of paste 1 sees the mismatch and leaves the work to that of
    // paste 2.
    const uint64_t generation = ++m_generation;
    m_pending = PendingRestore { std::move(*saved), text, generation };
    auto pressing = pressChord(chord.keys, generation);
    co_await pressing;
}

QCoro::Task<void> TextPaster::pressChord(platform::KeyCombination chord, uint64_t generation)
{
    QPointer<TextPaster> self(this);
    // A copy of the pointer, so the injector outlives the paster if that goes during the sleep or
    // the press.
    auto keys = m_keys;
    co_await m_clock.sleep(settleBeforeChord);
    // The chord is pressed on a worker: the main thread must go on answering the
    // target's requests for the clipboard while it reads the text.
    auto pressing = runInBackground([keys, chord] { return keys->press(chord); });
    const bool pressed = co_await pressing;
    print(std::string("[TextPaster] Paste simulation: ") + (pressed ? "SUCCESS" : "FAILED"));
    // Not awaited: the restore needs a turn of its own, and waiting for it here would keep this
    // turn from ever ending. The next paste can therefore start during the delay.
    if (self)
        self->restoreLater(generation);
}

QCoro::Task<void> TextPaster::typeInTurn(std::string text)
{
    auto typing = runInBackground([keys = m_keys, text] { return keys->type(text); });
    const bool typed = co_await typing;
    print(std::string("[TextPaster] Typing: ") + (typed ? "SUCCESS" : "FAILED"));
}

platform::PasteChord TextPaster::chordForFocusedWindow()
{
    return platform::pasteChordFor(m_keys->focusedWindowClass().value_or(""));
}

// Returns nothing when a selection that is needed cannot be read or the paster has gone; the
// caller then leaves the clipboard unwritten.
QCoro::Task<std::optional<TextPaster::SavedContents>> TextPaster::saveContents(Selection chordSelection)
{
    QPointer<TextPaster> self(this);
    auto readingClipboard = m_pasteboard.readContents(Selection::clipboard);
    std::optional<platform::PasteboardContents> clipboard = co_await readingClipboard;
    if (!self || !clipboard)
        co_return std::nullopt;
    // While an earlier paste waits for its restore, the pasteboard holds that
    // paste's text, not the user's: keep what the earlier paste saved instead.
    const bool earlierPastePending = m_pending && clipboard->text() == m_pending->text;
    SavedContents saved
        = earlierPastePending ? m_pending->saved : SavedContents { std::move(*clipboard), std::nullopt };
    // The primary selection is read only when the chord pastes from it and the earlier paste has
    // not saved it already.
    if (chordSelection == Selection::primary && !saved.primary) {
        auto readingPrimary = m_pasteboard.readContents(Selection::primary);
        std::optional<platform::PasteboardContents> primary = co_await readingPrimary;
        if (!self || !primary)
            co_return std::nullopt;
        saved.primary = std::move(*primary);
    }
    co_return saved;
}

void TextPaster::writeText(const std::string& text, Selection chordSelection)
{
    m_pasteboard.writeText(Selection::clipboard, text);
    if (chordSelection == Selection::primary)
        m_pasteboard.writeText(Selection::primary, text);
    print("[TextPaster] Clipboard set success: true");
}

// A selection that cannot be read counts as not holding the text, so restore() leaves it alone.
QCoro::Task<bool> TextPaster::holdsText(Selection selection, std::string text)
{
    auto reading = m_pasteboard.readContents(selection);
    const std::optional<platform::PasteboardContents> held = co_await reading;
    co_return held && held->text() == text;
}

QCoro::Task<void> TextPaster::restoreLater(uint64_t generation)
{
    QPointer<TextPaster> self(this);
    co_await m_clock.sleep(restoreDelay);
    if (!self)
        co_return;
    // The turn is taken only after the delay, so that a restore does not change the clipboard in
    // the middle of another paste.
    auto waiting = takeTurn();
    if (!co_await waiting)
        co_return;
    Turn turn(this);
    // A later paste took over the saved contents and restores them itself.
    if (!m_pending || m_pending->generation != generation)
        co_return;
    // Moved out and cleared before the restore begins, so the next paste does not take these
    // contents for ones still waiting.
    PendingRestore pending = std::move(*m_pending);
    m_pending.reset();
    auto restoring = restore(std::move(pending));
    co_await restoring;
}

// Each selection is judged on its own: it is written back only if something was saved for it and
// it still holds the pasted text. If the user copied something new to the clipboard, the primary
// selection can still be restored.
QCoro::Task<void> TextPaster::restore(PendingRestore pending)
{
    QPointer<TextPaster> self(this);
    bool restored = false;
    // Only while our text is still there: anything else the user copied meanwhile stays.
    auto checkingClipboard = holdsText(Selection::clipboard, pending.text);
    const bool clipboardHoldsText = co_await checkingClipboard;
    if (!self)
        co_return;
    if (!pending.saved.clipboard.empty() && clipboardHoldsText) {
        m_pasteboard.write(Selection::clipboard, pending.saved.clipboard);
        restored = true;
    }
    if (pending.saved.primary && !pending.saved.primary->empty()) {
        auto checkingPrimary = holdsText(Selection::primary, pending.text);
        const bool primaryHoldsText = co_await checkingPrimary;
        // The check suspended again, so the paster may have gone since the clipboard was written.
        if (!self)
            co_return;
        if (primaryHoldsText) {
            m_pasteboard.write(Selection::primary, *pending.saved.primary);
            restored = true;
        }
    }
    if (restored)
        print("[TextPaster] Clipboard restored");
}

} // namespace tessivar
