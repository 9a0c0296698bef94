// Inserts the final text of a dictation into the focused application by way of
// the pasteboard: the text is put there, the window's paste chord is pressed, and
// half a second later everything the pasteboard held before is put back, in every
// format, provided it still holds the dictated text. A second paste before the
// restore keeps the user's original, not the first dictation, for restoring.
// What the pasteboard holds cannot always be saved (its owner does not answer):
// then the text is typed instead and the pasteboard is left as it was. Pastes,
// typing and restores take turns, since each one's reading waits on the event loop.
#pragma once

#ifndef Q_MOC_RUN
#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/KeyInjector.h"
#include "Platform/Desktop/Pasteboard.h"
#include "TessivarCore/Services/Clock.h"

#include <QCoroTask>
#endif

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessivar {

class TextPaster : public QObject {
    Q_OBJECT
public:
    // The key injector is shared with the worker thread that presses the chord.
    TextPaster(platform::Pasteboard& pasteboard, std::shared_ptr<platform::KeyInjector> keys,
        platform::AccessibilityTrust& trust, Clock& clock);

    static TextPaster& shared();

    // Returns once the chord has been pressed; the restore follows on its own.
    QCoro::Task<void> pasteText(std::string text);
    // Types the text as key presses instead, without the pasteboard; nothing calls it
    // today. Unlike the paste it works without a trusted pasteboard target.
    QCoro::Task<void> typeText(std::string text);

signals:
    void turnEnded();

private:
    struct SavedContents {
        platform::PasteboardContents clipboard;
        std::optional<platform::PasteboardContents> primary;
    };
    struct PendingRestore {
        SavedContents saved;
        std::string text;
        uint64_t generation;
    };

    // Ends the turn when it goes, unless the paster has gone first.
    class Turn;

    using Step = QCoro::Task<void> (TextPaster::*)(std::string text);

    QCoro::Task<bool> takeTurn();
    void endTurn();
    // Runs the step once the turn is this one's, and ends the turn after it.
    QCoro::Task<void> inTurn(Step step, std::string text);
    QCoro::Task<void> pasteInTurn(std::string text);
    QCoro::Task<void> pressChord(platform::KeyCombination chord, uint64_t generation);
    QCoro::Task<void> typeInTurn(std::string text);
    QCoro::Task<std::optional<SavedContents>> saveContents(platform::Selection chordSelection);
    void writeText(const std::string& text, platform::Selection chordSelection);
    QCoro::Task<bool> holdsText(platform::Selection selection, std::string text);
    platform::PasteChord chordForFocusedWindow();
    QCoro::Task<void> restoreLater(uint64_t generation);
    QCoro::Task<void> restore(PendingRestore pending);

    platform::Pasteboard& m_pasteboard;
    std::shared_ptr<platform::KeyInjector> m_keys;
    platform::AccessibilityTrust& m_trust;
    Clock& m_clock;
    std::optional<PendingRestore> m_pending;
    uint64_t m_generation = 0;
    bool m_inTurn = false;
};

} // namespace tessivar
