/*
 * Stacks a header line over a content widget and shows or hides that widget as a whole. A click on
 * the label and a call from outside both go through setExpanded().
 */
#include "TessivarUI/Components/DisclosureGroup.h"

#include "TessivarUI/Components/SymbolLabel.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr double chevronSize = 9;
constexpr int contentIndent = 18;

} // namespace

DisclosureGroup::DisclosureGroup(std::string_view label, SecondaryButton::Look look, QWidget* parent)
    : QWidget(parent)
    , m_chevron(new SymbolLabel("chevron.right", chevronSize, Tone::secondary))
    , m_label(new SecondaryButton(label, std::move(look)))
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(2);
    header->addWidget(m_chevron);
    header->addWidget(m_label);
    header->addStretch();
    column->addLayout(header);
    m_contentLayout->setContentsMargins(contentIndent, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    column->addWidget(m_content);
    // Agrees with m_expanded, which starts as false, and with the right-pointing chevron made
    // above.
    m_content->hide();
    connect(m_label, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

// Flag, chevron, visibility and the screen reader's description change together here, so they
// cannot disagree. Repeating the present state changes nothing.
void DisclosureGroup::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_chevron->setSymbol(expanded ? "chevron.down" : "chevron.right");
    m_content->setVisible(expanded);
    m_label->setAccessibleDescription(expanded ? "Expanded" : "Collapsed");
}

void DisclosureGroup::addContent(QWidget* content)
{
    // A widget added while the group is closed stays unseen because its parent is hidden, and
    // appears when the group opens.
    m_contentLayout->addWidget(content);
}

} // namespace tessivar
