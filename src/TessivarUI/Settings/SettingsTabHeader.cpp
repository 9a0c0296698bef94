/*
 * Lays out a page's title above its subtitle at the left of a row, with a stretch after them that
 * pushes whatever setAccessory adds to the far end.
 */
#include "TessivarUI/Settings/SettingsTabHeader.h"

#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr double titleSize = 28;

} // namespace

SettingsTabHeader::SettingsTabHeader(std::string_view title, std::string_view subtitle, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(new TextLabel(title, brandFont(titleSize, FontWeight::bold), Tone::primary))
    , m_subtitle(new TextLabel(subtitle, textStyleFont(TextStyle::subheadline), Tone::secondary))
{
    m_row->setContentsMargins(20, 20, 20, 12);
    auto* block = new QVBoxLayout;
    block->setSpacing(2);
    block->addWidget(m_title);
    block->addWidget(m_subtitle);
    m_row->addLayout(block);
    m_row->addStretch();
    m_title->setAccessibleName(m_title->text());
}

void SettingsTabHeader::setAccessory(QWidget* accessory)
{
    // Adding to the layout makes the header the accessory's parent. A second call puts another
    // widget beside the first and does not replace it.
    m_row->addWidget(accessory, 0, Qt::AlignVCenter);
}

} // namespace tessivar
