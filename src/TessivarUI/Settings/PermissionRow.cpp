/*
 * Lays out one permission as a form row whose trailing end holds both a granted mark and a request
 * button, of which one is shown at a time. A click only runs the caller's action; the row changes
 * when its owner calls setGranted().
 */
#include "TessivarUI/Settings/PermissionRow.h"

#include "TessivarUI/Components/FormRow.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

QWidget* grantedMark()
{
    auto* mark = new QWidget;
    auto* line = new QHBoxLayout(mark);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(new SymbolLabel("checkmark.circle.fill", 11, Tone::green));
    line->addWidget(new TextLabel("Granted", textStyleFont(TextStyle::caption), Tone::green));
    // Set on the outer widget, so symbol and text share one name.
    mark->setAccessibleName(productText("Granted"));
    return mark;
}

} // namespace

PermissionRow::PermissionRow(std::string_view title, std::string_view symbol, std::string_view helpText,
    std::function<void()> requestAction, QWidget* parent)
    : QWidget(parent)
    , m_grantedMark(grantedMark())
    , m_grant(new SecondaryButton("Grant", SecondaryButton::bordered(11)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    auto* row = new FormRow(title, symbol);
    auto* trailing = new QWidget;
    auto* both = new QHBoxLayout(trailing);
    both->setContentsMargins(0, 0, 0, 0);
    // Both stay in the layout; a hidden widget takes no room there.
    both->addWidget(m_grantedMark);
    both->addWidget(m_grant);
    row->setAccessory(trailing);
    // The title is added to tell the buttons of several rows apart.
    m_grant->setAccessibleName(productText("Grant") + QStringLiteral(" ") + row->titleLabel()->text());
    if (!helpText.empty())
        row->setCaption(helpText);
    column->addWidget(row);
    // Called without a test, so requestAction must not be empty.
    connect(m_grant, &QPushButton::clicked, this, [action = std::move(requestAction)] { action(); });
    // Without this, mark and button would both show until the first status arrives.
    setGranted(false);
}

void PermissionRow::setGranted(bool granted)
{
    m_granted = granted;
    m_grantedMark->setVisible(granted);
    m_grant->setVisible(!granted);
}

} // namespace tessivar
