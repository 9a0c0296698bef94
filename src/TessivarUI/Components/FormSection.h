// One section of a grouped form, as the settings pages show them: a title,
// then a rounded panel whose rows are parted by hairlines. A row that is
// hidden takes its hairline with it.
#pragma once

#include <QWidget>

#include <string_view>
#include <vector>

class QVBoxLayout;

namespace tessivar {

class Card;
class Divider;
class TextLabel;

class FormSection : public QWidget {
    Q_OBJECT
public:
    // An empty title gives a section without a heading.
    explicit FormSection(std::string_view title = {}, QWidget* parent = nullptr);

    // Adds a row below the others; the section takes it.
    void addRow(QWidget* row);
    TextLabel* titleLabel() const { return m_title; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateDividers();

    TextLabel* m_title = nullptr;
    Card* m_panel;
    QVBoxLayout* m_rows;
    std::vector<QWidget*> m_rowWidgets;
    std::vector<Divider*> m_dividers; // m_dividers[i] stands above row i + 1
};

} // namespace tessivar
