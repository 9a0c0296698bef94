// The window that the status item opens. Beside a tray it is a frameless
// window placed at the icon that closes on a click outside it; without a tray
// it is an ordinary window with a title, which the user closes as any other.
// The window owns its content widget. It remembers the window that had the
// keyboard when it opened and gives the keyboard back to it when it closes,
// unless another window has taken it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Desktop/KeyCombination.h"
#include "Platform/Desktop/KeyboardFocus.h"

class QKeyEvent;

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
    // Whether key presses, a paste chord among them, would land in the window:
    // beside a tray while it is open, else while it is the active window.
    bool holdsKeyboard() const;
    // Whether the keyboard is with a window of another application again.
    bool hasGivenKeyboardBack() const;
    Style style() const { return m_style; }
    QWidget* window() const { return m_window; }

    // Beside a tray the window holds the keyboard while it is open, as a menu
    // does, and the desktop's global shortcut then never fires: a press of
    // keys() inside the window is handed to pressed() instead, and goes no
    // further.
    void forwardShortcut(std::function<std::optional<KeyCombination>()> keys, std::function<void()> pressed);

    // Where a window of this size goes for an icon at the anchor: under the icon
    // when there is room below, else above it, kept inside the screen's free
    // area; at the area's top right corner without an anchor.
    static QPoint position(QRect anchor, QSize size, QRect screenArea);

    // Whether a key press is the combination: its keysym (the event's native
    // key, or its Qt key for the printable ones when it has none) and exactly
    // its modifiers.
    static bool isPressOf(const KeyCombination& combination, const QKeyEvent& event);

private:
    class ShortcutFilter;
    class HideWatcher;

    void giveKeyboardBack();

    QWidget* m_window;
    Style m_style;
    std::unique_ptr<ShortcutFilter> m_shortcutFilter;
    std::unique_ptr<KeyboardFocus> m_focus; // none without an X display
    std::optional<KeyboardFocus::Window> m_cameFrom;
    std::unique_ptr<HideWatcher> m_hideWatcher;
};

} // namespace platform
