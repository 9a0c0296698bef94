// A small chooser of emoji of our own, opened from a persona's emoji well:
// a grid of common faces and symbols under the well. A click, or Return or
// Space on the focused one, hands that emoji on; the arrow keys move through
// the grid, and Escape or a click outside closes it.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

class SecondaryButton;

class EmojiChooser : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 8;

    explicit EmojiChooser(QWidget* parent = nullptr);

    // Shows it under the anchor, with the first emoji focused.
    void popUp(QWidget* anchor);
    const std::vector<SecondaryButton*>& choices() const { return m_choices; }
    static std::vector<std::string_view> emoji();

signals:
    void chosen(const QString& emoji);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void moveFocus(int step);

    std::vector<SecondaryButton*> m_choices;
};

} // namespace tessivar
