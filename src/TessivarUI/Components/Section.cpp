/*
 * Stacks a heading row over a content column. The constructor builds both layouts, and
 * setAccessory() and addContent() append to them, so content appears in the order of the calls.
 */
#include "TessivarUI/Components/Section.h"

#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr int headingToContent = 8;
constexpr double headingSize = 11;

} // namespace

Section::Section(std::string_view title, int horizontalInset, QWidget* parent)
    : QWidget(parent)
    , m_title(new TextLabel(title, systemFont(headingSize, FontWeight::medium), Tone::secondary))
    , m_heading(new QHBoxLayout)
    , m_content(new QVBoxLayout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(headingToContent);
    m_heading->setContentsMargins(horizontalInset, 0, horizontalInset, 0);
    m_heading->addWidget(m_title);
    // Takes the spare width after the title, so an accessory added later ends up at the trailing
    // edge.
    m_heading->addStretch();
    column->addLayout(m_heading);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    // The stretch gives extra height to the content, not to the heading.
    column->addLayout(m_content, 1);
}

// The title takes on the accessory's hinted height as its minimum, because a layout leaves hidden
// widgets out of its size. The hint is read once, in this call.
void Section::setAccessory(QWidget* accessory)
{
    // The heading keeps its height while the accessory is hidden.
    m_title->setMinimumHeight(accessory->sizeHint().height());
    m_heading->addWidget(accessory);
}

void Section::addContent(QWidget* content, int stretch)
{
    m_content->addWidget(content, stretch);
}

} // namespace tessivar
