/*
 * Lays a row out as a column whose first item is the line with symbol, title and control. Captions
 * and extra widgets are appended under that line, so the order of the calls is their order on
 * screen.
 */
#include "TessivarUI/Components/FormRow.h"

#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr double titleSize = 13;

} // namespace

FormRow::FormRow(std::string_view title, std::string_view symbol, QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_line(new QHBoxLayout)
    , m_title(new TextLabel(title, systemFont(titleSize), Tone::primary))
{
    m_column->setContentsMargins(0, formRowVerticalMargin, 0, formRowVerticalMargin);
    m_column->setSpacing(4);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->setSpacing(6);
    if (!symbol.empty())
        m_line->addWidget(new SymbolLabel(symbol, titleSize, Tone::primary));
    m_line->addWidget(m_title);
    // The stretch takes the spare width and so pushes what setAccessory() appends later to the
    // trailing end.
    m_line->addStretch();
    m_column->addLayout(m_line);
}

void FormRow::setAccessory(QWidget* accessory)
{
    // The title is copied once, so a later change of the title's text does not reach the control's
    // name.
    if (accessory->accessibleName().isEmpty())
        accessory->setAccessibleName(m_title->text());
    m_line->addWidget(accessory, 0, Qt::AlignVCenter);
}

void FormRow::setCaption(std::string_view caption)
{
    // The label is made on the first call and reused after that; until then caption() returns
    // null.
    if (!m_caption) {
        m_caption = new WrappedText(textStyleFont(TextStyle::caption), Tone::secondary);
        m_column->addWidget(m_caption);
    }
    m_caption->setText(productText(caption).toStdString());
}

void FormRow::addBelow(QWidget* widget)
{
    m_column->addWidget(widget);
}

} // namespace tessivar
