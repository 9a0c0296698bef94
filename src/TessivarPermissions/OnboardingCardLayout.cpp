/*
 * Supplies the building blocks the onboarding pages share, so that their columns, symbols, titles
 * and paragraphs match. A page calls cardColumn() once to install its layout, then adds the other
 * parts with addCentred().
 */
#include "TessivarPermissions/OnboardingCardLayout.h"

#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {

QVBoxLayout* cardColumn(QWidget* card)
{
    // Constructing the layout with the card installs it there, so the card must not have a layout
    // yet.
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(cardPadding, cardVerticalPadding, cardPadding, cardVerticalPadding);
    column->setSpacing(cardSpacing);
    column->setAlignment(Qt::AlignCenter);
    return column;
}

void addCentred(QVBoxLayout* column, QWidget* widget)
{
    column->addWidget(widget, 0, Qt::AlignHCenter);
}

SymbolLabel* cardSymbol(std::string_view symbol, double size, Tone tone)
{
    auto* label = new SymbolLabel(symbol, size, tone);
    // The symbol is given no spoken name of its own; the title beside it carries the meaning.
    label->setAccessibleName(QString());
    return label;
}

TextLabel* cardTitle(std::string_view text, double size)
{
    auto* title = new TextLabel(text, brandFont(size, FontWeight::semibold), Tone::primary);
    title->setAlignment(Qt::AlignCenter);
    title->setAccessibleName(title->text());
    return title;
}

void fitParagraph(TextLabel* paragraph, int maximumWidth)
{
    // A wrapped label asks for a narrow column of its own; it takes its one
    // line's width instead, up to the maximum, and wraps beyond that.
    const int lineWidth = paragraph->fontMetrics().horizontalAdvance(paragraph->text()) + 2;
    // The width is fixed, so call this again after changing text or font. With a maximum of 400, a
    // line measuring 250 gets 252, and one measuring 700 gets 400 and wraps.
    paragraph->setFixedWidth(std::min(maximumWidth, lineWidth));
}

TextLabel* cardExplanation(std::string_view text, Tone tone)
{
    auto* explanation = new TextLabel(text, textStyleFont(TextStyle::body), tone);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    // Comes after the text and font are in place, as both are measured.
    fitParagraph(explanation, explanationWidth);
    return explanation;
}

} // namespace tessivar
