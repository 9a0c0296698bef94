/*
 * Lays out one rule as a row of icon, two lines of text and two buttons. The constructor keeps its
 * own copy of the rule and reads the icon, the name and the persona line from it once; the
 * personas are used only during construction, so a later change to them does not alter the row.
 * Clicks are passed on to the two callbacks, and the row itself changes no rule.
 */
#include "TessivarUI/Personas/AppRuleRow.h"

#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Personas/AppIconView.h"
#include "TessivarUI/Personas/AppRuleRows.h"
#include "TessivarUI/Personas/SheetFonts.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr double iconSide = 32;
constexpr double fallbackSymbolSize = 24;
constexpr std::string_view arrow = "\u2192";

SecondaryButton* symbolButton(std::string_view symbol, Tone tone, std::string_view name, std::string_view appName)
{
    auto* button = new SecondaryButton("", SecondaryButton::plain(tone, 13, std::string(symbol), 14));
    // The accessible name includes the application, as in "Edit Notes", so that a screen reader
    // can tell the same button apart in different rows; the tooltip carries the action alone.
    button->setAccessibleName(productText(name) + " " + QString::fromStdString(std::string(appName)));
    button->setToolTip(productText(name));
    return button;
}

} // namespace

// The buttons take the name from m_rule because the parameter has been moved from by then; m_rule
// must stay declared before them.
AppRuleRow::AppRuleRow(AppRule rule, std::span<const Persona> personas, std::function<void()> onEdit,
    std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
    , m_rule(std::move(rule))
    , m_edit(symbolButton("pencil", Tone::secondary, "Edit", m_rule.appName))
    , m_delete(symbolButton("trash", Tone::red, "Delete", m_rule.appName))
{
    // A fixed vertical policy holds the row at its hinted height, so spare room in the section
    // does not stretch it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addWidget(new AppIconView(ruleIcon(m_rule), iconSide, fallbackSymbolSize));

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = new WrappedText(subheadlineFont(FontWeight::medium), Tone::primary);
    name->setText(m_rule.appName);
    name->setMaximumLines(1);
    text->addWidget(name);
    text->addWidget(personaLine(personas));
    row->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    row->addLayout(buttons);
    connect(m_edit, &QPushButton::clicked, this, [onEdit = std::move(onEdit)] { onEdit(); });
    connect(m_delete, &QPushButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
}

QWidget* AppRuleRow::personaLine(std::span<const Persona> personas)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const RulePersonaLine persona = rulePersonaLine(m_rule, personas);
    const QFont caption = captionFont();
    // This case returns early, without arrow or emoji: there is no persona to point to, and the
    // red text stands alone.
    if (persona.kind == RulePersonaLine::Kind::unknownPersona) {
        auto* unknown = new TextLabel("Unknown persona", caption, Tone::red);
        m_personaText = unknown->text();
        layout->addWidget(unknown);
        layout->addStretch();
        return line;
    }
    layout->addWidget(new TextLabel(arrow, caption, Tone::secondary));
    if (persona.emoji) {
        auto* emoji = new TextLabel(systemFont(14), Tone::primary);
        emoji->setVerbatimText(*persona.emoji);
        layout->addWidget(emoji);
    }
    auto* name = new WrappedText(caption, Tone::secondary);
    // persona.name is empty for the "No persona" kind, so the words come from productText instead.
    name->setText(
        persona.kind == RulePersonaLine::Kind::noPersona ? productText("No persona").toStdString() : persona.name);
    name->setMaximumLines(1);
    // Read back from the label, so it matches what the label holds; the emoji has its own label
    // and is not part of it.
    m_personaText = name->text();
    layout->addWidget(name, 1);
    return line;
}

} // namespace tessivar
