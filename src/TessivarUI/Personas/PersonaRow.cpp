/*
 * Lays out one persona as a horizontal line of mark, emoji, texts and, for the user's own
 * personas, buttons. The constructor builds it all once from the persona it is given, so a changed
 * persona needs a new row; afterwards only the mark changes, through setMarked. Clicks are passed
 * on to the actions the owner supplied, and the row itself writes nothing to the application
 * state.
 */
#include "TessivarUI/Personas/PersonaRow.h"

#include "TessivarUI/Components/Badge.h"
#include "TessivarUI/Components/Card.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr int itemSpacing = 12;
constexpr int rowPadding = 4;
constexpr int emojiSide = 24;
constexpr int emojiColumn = 34; // two emoji of the size need more than one
constexpr double emojiSize = 24;
constexpr double markSize = 16;
constexpr int buttonSpacing = 8;
constexpr int textSpacing = 2;
constexpr int instructionLines = 2;

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

PersonaRow::PersonaRow(std::optional<Persona> persona, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_persona(std::move(persona))
    , m_actions(std::move(actions))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, rowPadding, 0, rowPadding);
    row->setSpacing(itemSpacing);
    m_mark = new SecondaryButton("", SecondaryButton::plain(Tone::secondary, markSize, "circle"));
    m_mark->setCheckable(true);
    // The button shows only a symbol, so its name for assistive technology comes from the row.
    m_mark->setAccessibleName(rowName());
    m_mark->setAccessibleDescription(productText("Default persona"));
    connect(m_mark, &QPushButton::clicked, this, [this] {
        // Qt has already toggled the checkable button when clicked arrives. Clicking the marked
        // row would thus blank its mark, and clicking another would mark it before the default is
        // stored; putting m_marked back undoes both.
        setMarked(m_marked); // the store's answer decides the mark, not the click
        if (m_actions.select)
            m_actions.select();
    });
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addWidget(buildEmoji(), 0, Qt::AlignVCenter);
    row->addWidget(buildTexts(), 1);
    // In rows without these buttons m_edit and m_delete stay null.
    if (m_persona && !m_persona->isBuiltIn)
        row->addWidget(buildButtons(), 0, Qt::AlignVCenter);
    setMarked(false);
}

QString PersonaRow::rowName() const
{
    return m_persona ? fromUtf8(m_persona->name) : productText("No persona");
}

QWidget* PersonaRow::buildEmoji()
{
    // A persona may lack an emoji, so the circle serves it as well as the "No persona" row.
    if (m_persona && m_persona->emoji) {
        auto* emoji = new TextLabel(emojiFont(emojiSize), Tone::primary);
        emoji->setVerbatimText(*m_persona->emoji);
        emoji->setFixedWidth(emojiColumn);
        emoji->setAlignment(Qt::AlignCenter);
        return emoji;
    }
    // The circle stands where an emoji would, centred in the same column.
    auto* holder = new QWidget(this);
    holder->setFixedWidth(emojiColumn);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    // A radius of 12, half of the 24 side, turns the square card into a circle.
    auto* circle = new Card(Card::Look { Tone::gray, 0.3, emojiSide / 2.0, false });
    circle->setFixedSize(emojiSide, emojiSide);
    centre->addWidget(circle, 0, Qt::AlignCenter);
    return holder;
}

QWidget* PersonaRow::buildTexts()
{
    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(textSpacing);
    auto* nameLine = new QHBoxLayout;
    if (m_persona && m_persona->isBuiltIn) {
        // The presets' names are short: the badge follows the name.
        auto* name = new TextLabel(systemFont(subheadlineSize), Tone::primary);
        name->setVerbatimText(m_persona->name);
        nameLine->addWidget(name);
        auto* badge = new Badge(productText("Built-in").toStdString());
        badge->setTone(Tone::secondary);
        nameLine->addWidget(badge);
        // The stretch takes the spare width, so the badge stays next to the name.
        nameLine->addStretch(1);
    } else {
        // A long name gives way to the buttons: it ends in an ellipsis.
        auto* name = new WrappedText(systemFont(subheadlineSize), Tone::primary);
        name->setMaximumLines(1);
        name->setText(rowName().toStdString());
        nameLine->addWidget(name, 1);
    }
    column->addLayout(nameLine);
    m_instruction = new WrappedText(systemFont(captionSize), Tone::secondary);
    m_instruction->setMaximumLines(instructionLines);
    m_instruction->setText(m_persona ? m_persona->instruction : productText("Use raw transcription").toStdString());
    column->addWidget(m_instruction);
    return texts;
}

QWidget* PersonaRow::buildButtons()
{
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(buttonSpacing);
    m_edit = new SecondaryButton("", SecondaryButton::plain(Tone::secondary, bodySize, "pencil"));
    // The persona's name is added so that the edit buttons of different rows can be told apart by
    // ear.
    m_edit->setAccessibleName(productText("Edit") + " " + rowName());
    connect(m_edit, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so an action that was not given is skipped.
        if (m_actions.edit)
            m_actions.edit();
    });
    row->addWidget(m_edit);
    m_delete = new SecondaryButton("", SecondaryButton::plain(Tone::red, bodySize, "trash"));
    m_delete->setAccessibleName(productText("Delete") + " " + rowName());
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    row->addWidget(m_delete);
    return buttons;
}

// Sets the flag, the check state, the tone and the symbol together so that they cannot disagree.
// setChecked does not emit clicked, so marking a row from the store never runs its select action.
void PersonaRow::setMarked(bool marked)
{
    m_marked = marked;
    m_mark->setChecked(marked);
    m_mark->setTone(marked ? Tone::brand : Tone::secondary);
    m_mark->setSymbol(marked ? "largecircle.fill.circle" : "circle");
}

} // namespace tessivar
