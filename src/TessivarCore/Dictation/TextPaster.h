// Inserts the final text of a dictation into the focused application by way of
// the pasteboard: the text is put there, the window's paste chord is pressed, and
// half a second later everything the pasteboard held before is put back, in every
// format, provided it still holds the dictated text. A second paste before the
// restore keeps the user's original, not the first dictation, for restoring.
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

    SavedContents saveContents(platform::Selection chordSelection);
    void writeText(const std::string& text, platform::Selection chordSelection);
    platform::PasteChord chordForFocusedWindow();
    QCoro::Task<void> restoreLater(uint64_t generation);
    void restore(const PendingRestore& pending);

    platform::Pasteboard& m_pasteboard;
    std::shared_ptr<platform::KeyInjector> m_keys;
    platform::AccessibilityTrust& m_trust;
    Clock& m_clock;
    std::optional<PendingRestore> m_pending;
    uint64_t m_generation = 0;
};

} // namespace tessivar
