#include "TessivarUI/Components/GroupedForm.h"

#include "TessivarUI/Components/FormSection.h"
#include "TessivarUI/Components/ScrollBars.h"

#include <QVBoxLayout>

namespace tessivar {
namespace {

constexpr int sideMargin = 20;
constexpr int sectionSpacing = 18;

} // namespace

GroupedForm::GroupedForm(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBars(this);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(sideMargin, 4, sideMargin, sideMargin);
    m_column->setSpacing(sectionSpacing);
    m_column->addStretch();
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

void GroupedForm::addSection(FormSection* section)
{
    addWidget(section);
}

void GroupedForm::addWidget(QWidget* widget, Qt::Alignment alignment)
{
    // A part keeps the height it asks for; what a tall window has to spare
    // goes below the last one, never into gaps between a section's rows.
    widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    m_column->insertWidget(m_column->count() - 1, widget, 0, alignment);
}

} // namespace tessivar
