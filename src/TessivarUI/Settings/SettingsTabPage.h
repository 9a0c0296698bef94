// The layout the General, Personas and Permissions pages share: the tab
// header, then the page's grouped form in the rest of the column.
#pragma once

#include <QWidget>

#include <string_view>

namespace tessivar {

class GroupedForm;
class SettingsTabHeader;

class SettingsTabPage : public QWidget {
    Q_OBJECT
public:
    SettingsTabPage(std::string_view title, std::string_view subtitle, QWidget* parent = nullptr);

    SettingsTabHeader* header() const { return m_header; }
    GroupedForm* form() const { return m_form; }

private:
    SettingsTabHeader* m_header;
    GroupedForm* m_form;
};

} // namespace tessivar
