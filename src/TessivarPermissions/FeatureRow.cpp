/*
 * Lays out a fixed-width symbol beside a stacked title and subtitle; the equal symbol width makes
 * the texts of stacked rows start at the same x.
 */
#include "TessivarPermissions/FeatureRow.h"

#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {

FeatureRow::FeatureRow(Feature feature, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* symbol = new SymbolLabel(feature.icon, 24, Tone::brand);
    symbol->setFixedWidth(32);
    row->addWidget(symbol);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* title = new TextLabel(systemFont(14, FontWeight::medium), Tone::primary);
    title->setVerbatimText(feature.title);
    auto* subtitle = new TextLabel(systemFont(12), Tone::secondary);
    subtitle->setProductText(feature.subtitle);
    text->addWidget(title);
    text->addWidget(subtitle);
    row->addLayout(text);
    row->addStretch();
    // Both are read back from the labels, so a screen reader gets the subtitle as setProductText
    // left it, not the raw feature text.
    setAccessibleName(title->text());
    setAccessibleDescription(subtitle->text());
}

} // namespace tessivar
