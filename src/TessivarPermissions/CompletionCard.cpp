/*
 * Builds the closing page as one centred column: a green tick, the title, one line of explanation,
 * then the shortcut box and the button in a tighter group of their own. The shortcut sentence is
 * stored as the box's accessible name, and shortcutText() reads it back from there, so the page
 * keeps no second copy. A click on the button runs the callback handed to the constructor.
 */
#include "TessivarPermissions/CompletionCard.h"

#include "TessivarPermissions/OnboardingCardLayout.h"
#include "TessivarUI/Components/Card.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/ShortcutText.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr int completionLineWidth = 520;

QWidget* makeShortcutBox(const std::optional<platform::KeyCombination>& shortcut)
{
    auto* box = new Card({ Tone::gray, 0.1, 8, false });
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 10, 16, 10);
    auto* text = new TextLabel(monospacedFont(13), Tone::primary);
    text->setProductText(withShortcutKeys("Press Option + Space to start dictating", shortcut));
    layout->addWidget(text);
    box->setAccessibleName(text->text());
    return box;
}

} // namespace

CompletionCard::CompletionCard(
    std::optional<platform::KeyCombination> shortcut, std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent)
    , m_onComplete(std::move(onComplete))
    , m_open(new PrimaryButton("Open Tessivar", 24))
    , m_shortcutBox(makeShortcutBox(shortcut))
{
    QVBoxLayout* column = cardColumn(this);
    addCentred(column, cardSymbol("checkmark.circle.fill", 80, Tone::green));
    addCentred(column, cardTitle("All set!", 32));
    auto* line = cardExplanation("Tessivar is ready. Dictate from anywhere. Just start talking.");
    line->setFont(textStyleFont(TextStyle::title3));
    // The fit measures with the label's current font, so it has to follow setFont. It also
    // replaces the narrower width cardExplanation() fixed for the body font: up to 520 here
    // instead of 400.
    fitParagraph(line, completionLineWidth);
    addCentred(column, line);

    auto* finish = new QVBoxLayout;
    finish->setContentsMargins(0, 16, 0, 0);
    finish->setSpacing(12);
    finish->addWidget(m_shortcutBox, 0, Qt::AlignHCenter);
    finish->addWidget(m_open, 0, Qt::AlignHCenter);
    column->addLayout(finish);
    connect(m_open, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a page built without a callback ignores the
        // click.
        if (m_onComplete)
            m_onComplete();
    });
}

QString CompletionCard::shortcutText() const
{
    return m_shortcutBox->accessibleName();
}

} // namespace tessivar
