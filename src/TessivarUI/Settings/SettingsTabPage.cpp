/*
 * Stacks a tab header over a grouped form in a column without margins or gaps.
 */
#include "TessivarUI/Settings/SettingsTabPage.h"

#include "TessivarUI/Components/GroupedForm.h"
#include "TessivarUI/Settings/SettingsTabHeader.h"

#include <QVBoxLayout>

namespace tessivar {

SettingsTabPage::SettingsTabPage(std::string_view title, std::string_view subtitle, QWidget* parent)
    : QWidget(parent)
    , m_header(new SettingsTabHeader(title, subtitle))
    , m_form(new GroupedForm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The stretch of 1 gives the form the height the header does not need.
    column->addWidget(m_form, 1);
}

} // namespace tessivar
