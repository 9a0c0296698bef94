/*
 * Stacks the logo, the title, a wrapped tagline and a block of feature rows in one centred column;
 * the page is static and holds no state.
 */
#include "TessivarPermissions/WelcomeCard.h"

#include "TessivarPermissions/FeatureRow.h"
#include "TessivarPermissions/OnboardingCardLayout.h"
#include "TessivarUI/Components/LogoView.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr double logoSide = 80;

QWidget* makeFeatures()
{
    // Created without a parent; its own layout makes the rows its children, so they are deleted
    // together with it.
    auto* features = new QWidget;
    auto* column = new QVBoxLayout(features);
    // The 8 pixels on top add to the column's own spacing and set the block apart from the
    // tagline.
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(16);
    column->addWidget(new FeatureRow({ "lock.fill", "Privacy first", "Everything stays on your Mac" }));
    column->addWidget(
        new FeatureRow({ "mic.badge.plus", "Multilingual speech recognition", "Supports 25 European languages" }));
    column->addWidget(new FeatureRow({ "keyboard", "Auto-paste", "Seamlessly insert text into any app" }));
    return features;
}

} // namespace

WelcomeCard::WelcomeCard(QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* column = cardColumn(this);
    addCentred(column, new LogoView(logoSide));
    addCentred(column, cardTitle("Welcome to Tessivar", 34));
    auto* tagline = new TextLabel(
        "Speak, and your words appear wherever you type.", textStyleFont(TextStyle::title3), Tone::secondary);
    tagline->setAlignment(Qt::AlignCenter);
    // Lets the tagline break into several lines within the explanation width instead of asking for
    // the width of one long line.
    tagline->setWordWrap(true);
    fitParagraph(tagline, explanationWidth);
    addCentred(column, tagline);
    addCentred(column, makeFeatures());
}

} // namespace tessivar
