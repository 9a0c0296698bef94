// A titled part of a view: a small heading in the secondary tone with an
// optional control at its trailing end, then the content below it.
#pragma once

#include <QWidget>

#include <string_view>

class QHBoxLayout;
class QVBoxLayout;

namespace tessivar {

class TextLabel;

class Section : public QWidget {
    Q_OBJECT
public:
    // horizontalInset: points between the heading and the edges; the content
    // spans the whole width and keeps its own insets.
    Section(std::string_view title, int horizontalInset, QWidget* parent = nullptr);

    // The control at the heading's trailing end; the section takes it.
    void setAccessory(QWidget* accessory);
    // Adds below what is there; the section takes it.
    void addContent(QWidget* content, int stretch = 0);
    QVBoxLayout* contentLayout() const { return m_content; }

private:
    TextLabel* m_title;
    QHBoxLayout* m_heading;
    QVBoxLayout* m_content;
};

} // namespace tessivar
