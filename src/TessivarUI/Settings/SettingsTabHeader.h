// The title block at the top of a settings page: the page's title in the
// brand face, its subtitle below, and room at the trailing end for a value
// of the page (the History tab's count).
#pragma once

#include <QWidget>

#include <string_view>

class QHBoxLayout;

namespace tessivar {

class TextLabel;

class SettingsTabHeader : public QWidget {
    Q_OBJECT
public:
    SettingsTabHeader(std::string_view title, std::string_view subtitle, QWidget* parent = nullptr);

    // The part at the trailing end; the header takes it.
    void setAccessory(QWidget* accessory);

    TextLabel* titleLabel() const { return m_title; }
    TextLabel* subtitleLabel() const { return m_subtitle; }

private:
    QHBoxLayout* m_row;
    TextLabel* m_title;
    TextLabel* m_subtitle;
};

} // namespace tessivar
