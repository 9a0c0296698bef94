// One row of a grouped form: a label with its symbol at the leading edge, a
// control at the trailing end (a switch, a picker, a button, a value), and an
// optional caption in the secondary tone below them.
#pragma once

#include <QWidget>

#include <string_view>

class QHBoxLayout;
class QVBoxLayout;

namespace tessivar {

class SymbolLabel;
class TextLabel;
class WrappedText;

class FormRow : public QWidget {
    Q_OBJECT
public:
    // An empty symbol gives a label without one.
    explicit FormRow(std::string_view title, std::string_view symbol = {}, QWidget* parent = nullptr);

    // The control at the trailing end; the row takes it and names it for
    // screen readers by the row's title when it has no name of its own.
    void setAccessory(QWidget* accessory);
    // The caption below, a fixed text of the product.
    void setCaption(std::string_view caption);
    // Adds a widget below the row's line (a notice, say); the row takes it.
    void addBelow(QWidget* widget);

    TextLabel* titleLabel() const { return m_title; }
    WrappedText* caption() const { return m_caption; }

private:
    QVBoxLayout* m_column;
    QHBoxLayout* m_line;
    TextLabel* m_title;
    WrappedText* m_caption = nullptr;
};

// The margins of a row's content, for rows made of other parts.
inline constexpr int formRowVerticalMargin = 8;

} // namespace tessivar
