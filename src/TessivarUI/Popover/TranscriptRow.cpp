/*
 * Builds one transcript's row from a clickable surface and, when there is an original text, a
 * section below it that starts hidden. An event filter on both parts turns pointer and key events
 * into calls: entering or leaving the surface is only reported through onHover, and the owner
 * answers with setHovered, while a click or key goes to toggleExpanded. Hover, expansion and
 * keyboard focus together decide the highlight and whether the copy button shows. The surface must
 * be built first, because the rest of the constructor uses the widgets it creates.
 */
#include "TessivarUI/Popover/TranscriptRow.h"

#include "TessivarUI/Components/Badge.h"
#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/Card.h"
#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Transitions.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Popover/TranscriptRowModel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tessivar {
namespace {

using namespace std::chrono_literals;

constexpr int rowInset = 16;
constexpr int rowVerticalInset = 6;
constexpr int collapsedLines = 2;
constexpr auto expandDuration = 200ms;
// Room kept at the trailing edge for the copy button, so it never covers the text.
constexpr int copyButtonRoom = 22;

// The button shows a symbol and no words, so its accessible name and tooltip have to say what it
// does. With a null parent, the layout it is added to gives it one.
SecondaryButton* copySymbolButton(QWidget* parent)
{
    auto* button = new SecondaryButton("", SecondaryButton::plain(Tone::secondary, 11, "doc.on.doc", 11), parent);
    button->setAccessibleName(productText("Copy"));
    button->setToolTip(productText("Copy"));
    return button;
}

Card::Look surfaceLook(bool highlighted)
{
    return { Tone::gray, highlighted ? 0.1 : 0.0, 0, false };
}

Card::Look originalLook(bool hovered)
{
    return { Tone::gray, hovered ? 0.12 : 0.08, 6, false };
}

} // namespace

// The transcript parameter is moved from in the first initialisers, so m_expandable is worked out
// from the member. That relies on m_transcript being declared before m_expandable.
TranscriptRow::TranscriptRow(TranscriptItem transcript, const AppState& appState, platform::Pasteboard& pasteboard,
    Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_transcript(std::move(transcript))
    , m_pasteboard(pasteboard)
    , m_callbacks(std::move(callbacks))
    , m_expandable(isExpandable(m_transcript))
    , m_chevronTurn(this)
{
    // A row is as tall as its content, whatever room the list has below it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSurface(appState));
    // Without an original text m_originalSection stays null, and toggleExpanded checks for that.
    // With one, isExpandable is true, so the hidden section can be reached.
    if (m_transcript.originalText) {
        column->addWidget(buildOriginalSection());
        m_originalSection->hide();
    }
    // The target can be set only now, since buildSurface creates the chevron. The animation turns
    // it through its property named "rotation".
    m_chevronTurn.setTargetObject(m_chevron);
    m_chevronTurn.setPropertyName("rotation");
    m_chevronTurn.setDuration(static_cast<int>(expandDuration.count()));
    m_chevronTurn.setEasingCurve(QEasingCurve::InOutQuad);
    // The signal reports focus moves across the whole application, so the row also notices when
    // focus leaves it for another window part. The connection is kept because the destructor has
    // to cut it early.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { updateCopyButton(); });
    refreshTime(std::chrono::system_clock::now());
    updateCopyButton();
}

TranscriptRow::~TranscriptRow()
{
    // The row's children go after this part of it: focus that leaves them
    // then must not reach a row that is no longer whole.
    disconnect(m_focusWatch);
}

QWidget* TranscriptRow::buildSurface(const AppState& appState)
{
    auto* surface = new Card(surfaceLook(false), this);
    m_surface = surface;
    surface->setFocusPolicy(Qt::StrongFocus);
    surface->setAttribute(Qt::WA_Hover);
    surface->setAccessibleName(QString::fromStdString(m_transcript.text));
    surface->installEventFilter(this);
    trackKeyboardFocus(surface);

    auto* row = new QHBoxLayout(surface);
    // The right margin is 16 + 22 = 38, which makes the text wrap before it gets under the copy
    // button.
    row->setContentsMargins(rowInset, rowVerticalInset, rowInset + copyButtonRoom, rowVerticalInset);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignTop);

    m_chevron = new SymbolLabel("chevron.right", 10, Tone::secondary);
    m_chevron->setFixedSize(12, 14);
    // A row that cannot expand keeps an invisible chevron instead of none, so its text starts at
    // the same place as in the other rows.
    m_chevron->setOpacity(m_expandable ? 1.0 : 0.0);
    auto* chevronColumn = new QVBoxLayout;
    chevronColumn->setContentsMargins(0, 2, 0, 0);
    chevronColumn->addWidget(m_chevron);
    chevronColumn->addStretch();
    row->addLayout(chevronColumn);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    // The personas are read here once; a later change to them does not reach a row that is already
    // built.
    if (const auto persona = badgePersona(m_transcript, *appState.allPersonas)) {
        auto* badge = new Badge(badgeText(*persona));
        text->addWidget(badge, 0, Qt::AlignLeft);
    }
    m_text = new WrappedText(systemFont(12), Tone::primary);
    m_text->setText(m_transcript.text);
    m_text->setMaximumLines(collapsedLines);
    text->addWidget(m_text);
    m_time = new TextLabel(systemFont(10), Tone::secondary);
    text->addWidget(m_time);
    row->addLayout(text, 1);

    // The button is a child of the surface but not in its layout, so showing or hiding it moves
    // nothing. resizeEvent places it.
    m_copyButton = copySymbolButton(surface);
    connect(m_copyButton, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onCopy)
            m_callbacks.onCopy();
    });
    return surface;
}

// Needs m_transcript.originalText to be set, since it is dereferenced below. The constructor calls
// this only in that case.
QWidget* TranscriptRow::buildOriginalSection()
{
    m_originalSection = new QWidget(this);
    m_originalSection->setAttribute(Qt::WA_Hover);
    m_originalSection->installEventFilter(this);
    auto* column = new QVBoxLayout(m_originalSection);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);
    auto* divider = new QHBoxLayout;
    divider->setContentsMargins(rowInset, 0, rowInset, 0);
    divider->addWidget(new Divider);
    column->addLayout(divider);

    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(rowInset, 0, rowInset, 0);
    stack->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->addWidget(new TextLabel("Original", systemFont(10, FontWeight::semibold), Tone::secondary));
    header->addStretch();
    m_originalCopyButton = copySymbolButton(nullptr);
    m_originalCopyButton->setAccessibleName(productText("Copy original"));
    m_originalCopyButton->setSymbolOpacity(0.4);
    connect(m_originalCopyButton, &QPushButton::clicked, this, [this] { copyOriginal(); });
    header->addWidget(m_originalCopyButton);
    stack->addLayout(header);

    m_originalCard = new Card(originalLook(false));
    auto* cardLayout = new QVBoxLayout(m_originalCard);
    cardLayout->setContentsMargins(8, 8, 8, 8);
    auto* original = new TextLabel(systemFont(11), Tone::primary);
    // The dictated words are the user's own, so they are set verbatim and not as interface text.
    original->setVerbatimText(*m_transcript.originalText);
    original->setWordWrap(true);
    original->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    original->setAccessibleName(productText("Original"));
    cardLayout->addWidget(original);
    stack->addWidget(m_originalCard);
    column->addLayout(stack);
    return m_originalSection;
}

// The owner calls this, not the row's own event filter, so the owner decides which row is
// highlighted.
void TranscriptRow::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    updateSurface();
    updateCopyButton();
}

// The same words become the surface's accessible description, so a screen reader can tell the age
// along with the text. They stay as they are until the next call.
void TranscriptRow::refreshTime(std::chrono::system_clock::time_point now)
{
    const std::string words = relativeTimeText(m_transcript.timestamp, now);
    m_time->setVerbatimText(words);
    m_surface->setAccessibleDescription(QString::fromStdString(words));
}

void TranscriptRow::toggleExpanded()
{
    if (!m_expandable)
        return;
    m_expanded = !m_expanded;
    // Zero lifts the line limit, so the expanded row shows the whole text; collapsing puts it back
    // to two lines.
    m_text->setMaximumLines(m_expanded ? 0 : collapsedLines);
    if (m_originalSection) {
        m_originalSection->setVisible(m_expanded);
        // A row that is not on screen shows its section at once, as nobody would see the fade.
        if (m_expanded && isVisible())
            fadeIn(m_originalSection, expandDuration);
    }
    // Turns on from the present angle. A second click while the chevron stands at 40 degrees runs
    // it from 40 back to 0 without a jump to 90.
    m_chevronTurn.stop();
    m_chevronTurn.setStartValue(m_chevron->rotation());
    m_chevronTurn.setEndValue(m_expanded ? 90.0 : 0.0);
    m_chevronTurn.start();
    updateSurface();
}

// An expanded row has no highlight even under the pointer, which is why toggleExpanded calls this
// too. The cast holds because buildSurface makes the surface a Card.
void TranscriptRow::updateSurface()
{
    static_cast<Card*>(m_surface)->setLook(surfaceLook(m_hovered && !m_expanded));
}

void TranscriptRow::updateCopyButton()
{
    // Shown while hovered, and while the keyboard is on the row, so that it can be reached.
    const QWidget* focused = QApplication::focusWidget();
    // The button itself has to count: otherwise it would hide as soon as Tab moved the focus from
    // the surface onto it.
    const bool focusWithin = focused && (focused == m_surface || focused == m_copyButton);
    m_copyButton->setVisible(m_hovered || focusWithin);
}

// Reached only from the event filter on the original section, so the button and the card exist by
// then.
void TranscriptRow::setHoveredOriginal(bool hovered)
{
    m_originalCopyButton->setSymbolOpacity(hovered ? 1.0 : 0.4);
    m_originalCard->setLook(originalLook(hovered));
}

void TranscriptRow::copyOriginal()
{
    if (!m_transcript.originalText)
        return;
    m_pasteboard.write(platform::Selection::clipboard, {});
    m_pasteboard.writeText(platform::Selection::clipboard, *m_transcript.originalText);
}

void TranscriptRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With a surface 340 wide and a button 20 by 20, x is 340 - 16 - 20 + 3 = 307 and y is 6 - 3 =
    // 3. The text ends at 340 - 38 = 302, so the two do not touch.
    const QSize button = m_copyButton->sizeHint();
    m_copyButton->setGeometry(
        m_surface->width() - rowInset - button.width() + 3, rowVerticalInset - 3, button.width(), button.height());
}

// Returning true ends the event here; returning false lets the watched widget handle it as well.
bool TranscriptRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_originalSection) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            setHoveredOriginal(event->type() == QEvent::Enter);
        return false;
    }
    if (watched != m_surface)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        if (m_callbacks.onHover)
            m_callbacks.onHover(event->type() == QEvent::Enter);
        return false;
    // Only a left button let go inside the surface toggles the row, so dragging off it before the
    // release cancels the click. Press and release are both consumed, even when nothing toggles.
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && m_surface->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            toggleExpanded();
        return true;
    case QEvent::MouseButtonPress: return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys are consumed even if the row cannot expand. Others pass on, so Tab still
        // moves the focus.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            toggleExpanded();
            return true;
        }
        return false;
    }
    default: return false;
    }
}

} // namespace tessivar
