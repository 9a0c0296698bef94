// One recent transcript in the popover: the delivered text in at most two
// lines, the badge of the persona that rewrote it, and how long ago it was
// dictated. A click (or Space) expands an expandable row to the full text
// and, when a persona rewrote it, to the original beside its own copy
// button. The popover owns the hover state and hears of enter and leave.
#pragma once

#include <QPropertyAnimation>
#include <QWidget>

#include <chrono>
#include <functional>

#include "Platform/Desktop/Pasteboard.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarCore/State/TranscriptItem.h"

namespace tessivar {

class Badge;
class Card;
class SecondaryButton;
class SymbolLabel;
class TextLabel;
class WrappedText;

class TranscriptRow : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool)> onHover; // the pointer entered (true) or left the row's upper part
        std::function<void()> onCopy; // the row's copy button: the popover copies the delivered text
    };

    // appState is read for the persona's badge when the row is built; the
    // pasteboard takes the original text from the section's copy button.
    TranscriptRow(TranscriptItem transcript, const AppState& appState, platform::Pasteboard& pasteboard,
        Callbacks callbacks, QWidget* parent = nullptr);
    ~TranscriptRow() override;

    const TranscriptItem& transcript() const { return m_transcript; }
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }
    bool isExpanded() const { return m_expanded; }
    // The time stamp's words as of now.
    void refreshTime(std::chrono::system_clock::time_point now);

    // What a click on the row does: nothing when it cannot expand.
    void toggleExpanded();

    QWidget* rowSurface() const { return m_surface; }
    SymbolLabel* chevron() const { return m_chevron; }
    SecondaryButton* copyButton() const { return m_copyButton; }
    SecondaryButton* originalCopyButton() const { return m_originalCopyButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSurface(const AppState& appState);
    QWidget* buildOriginalSection();
    void updateCopyButton();
    void updateSurface();
    void setHoveredOriginal(bool hovered);
    void copyOriginal();

    TranscriptItem m_transcript;
    platform::Pasteboard& m_pasteboard;
    Callbacks m_callbacks;
    bool m_expandable;
    bool m_hovered = false;
    bool m_expanded = false;

    QWidget* m_surface = nullptr;
    SymbolLabel* m_chevron = nullptr;
    WrappedText* m_text = nullptr;
    TextLabel* m_time = nullptr;
    SecondaryButton* m_copyButton = nullptr;
    QWidget* m_originalSection = nullptr;
    Card* m_originalCard = nullptr;
    SecondaryButton* m_originalCopyButton = nullptr;
    QPropertyAnimation m_chevronTurn;
    QMetaObject::Connection m_focusWatch;
};

} // namespace tessivar
