// The window that the status item opens. Beside a tray it is a frameless
// window placed at the icon that closes on a click outside it; without a tray
// it is an ordinary window with a title, which the user closes as any other.
// The window owns its content widget.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace platform {

class PopoverWindow {
public:
    enum class Style { besideTray, ordinaryWindow };

    PopoverWindow(QWidget* content, Style style, const QString& title);
    ~PopoverWindow();
    PopoverWindow(const PopoverWindow&) = delete;
    PopoverWindow& operator=(const PopoverWindow&) = delete;

    // Shows the window at the anchor (the tray icon's place; empty when unknown)
    // and gives it the keyboard.
    void show(QRect anchor);
    void close();
    bool isShown() const;
    Style style() const { return m_style; }
    QWidget* window() const { return m_window; }

    // Where a window of this size goes for an icon at the anchor: under the icon
    // when there is room below, else above it, kept inside the screen's free
    // area; at the area's top right corner without an anchor.
    static QPoint position(QRect anchor, QSize size, QRect screenArea);

private:
    QWidget* m_window;
    Style m_style;
};

} // namespace platform
