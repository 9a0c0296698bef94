#include "TessivarPermissions/OnboardingCardLayout.h"

#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {

QVBoxLayout* cardColumn(QWidget* card)
{
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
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

TextLabel* cardExplanation(std::string_view text, Tone tone)
{
    auto* explanation = new TextLabel(text, textStyleFont(TextStyle::body), tone);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    explanation->setMaximumWidth(explanationWidth);
    explanation->setMinimumWidth(std::min(explanationWidth, explanation->sizeHint().width()));
    return explanation;
}

} // namespace tessivar
