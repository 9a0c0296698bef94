/*
 * Shows a content widget in a popup or an ordinary window and tracks where the keyboard goes.
 * show() notes the focused X window before opening; HideWatcher sees the window hide and calls
 * giveKeyboardBack(), which returns the focus to the noted window if nobody else has it. In the
 * popup style an application-wide event filter also catches the shortcut's own keys. Without an X
 * display m_focus is null, and the focus steps are skipped.
 */
#include "Platform/Desktop/PopoverWindow.h"

#include "Platform/Desktop/DesktopError.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include <xkbcommon/xkbcommon.h>

namespace platform {
namespace {

constexpr int gapToIcon = 4; // pixels between the icon and the window

Qt::WindowFlags flagsOf(PopoverWindow::Style style)
{
    if (style == PopoverWindow::Style::besideTray)
        return Qt::Popup | Qt::FramelessWindowHint;
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
}

std::unique_ptr<KeyboardFocus> keyboardFocus()
{
    // KeyboardFocus is tried on the xcb platform only, and its failure counts as having none, so
    // callers test for null instead of catching.
    if (QGuiApplication::platformName() != "xcb")
        return nullptr;
    try {
        return std::make_unique<KeyboardFocus>();
    } catch (const DesktopError&) {
        return nullptr;
    }
}

QRect screenAreaFor(QRect anchor)
{
    // An unknown icon place, or one that lies on no screen, falls back to the primary screen; with
    // no screen at all the area is empty.
    QScreen* screen = anchor.isEmpty() ? nullptr : QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

// Sees every key press of the application: one that lands in the window and
// is the shortcut is taken before a focused control can act on it.
class PopoverWindow::ShortcutFilter final : public QObject {
public:
    ShortcutFilter(QWidget* window, std::function<std::optional<KeyCombination>()> keys, std::function<void()> pressed)
        : m_window(window)
        , m_keys(std::move(keys))
        , m_pressed(std::move(pressed))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !m_window->isVisible())
            return false;
        auto* widget = qobject_cast<QWidget*>(receiver);
        // The filter sits on the application and so sees events for objects that are not widgets,
        // and for other windows; both pass through untouched.
        if (!widget || widget->window() != m_window)
            return false;
        // The keys are asked for at each press, so a binding that changes while the window is open
        // takes effect at once.
        const auto keys = m_keys();
        if (!keys || !isPressOf(*keys, *static_cast<QKeyEvent*>(event)))
            return false;
        m_pressed();
        return true;
    }

private:
    QWidget* m_window;
    std::function<std::optional<KeyCombination>()> m_keys;
    std::function<void()> m_pressed;
};

// Hears the window close, however it closes: a click outside, Escape, close().
class PopoverWindow::HideWatcher final : public QObject {
public:
    explicit HideWatcher(PopoverWindow& popover)
        : m_popover(popover)
    {
        // Runs inside the PopoverWindow constructor, which is possible because m_window is
        // declared, and so initialised, before m_hideWatcher.
        m_popover.m_window->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_popover.giveKeyboardBack();
        return false;
    }

private:
    PopoverWindow& m_popover;
};

PopoverWindow::PopoverWindow(QWidget* content, Style style, const QString& title)
    : m_window(new QWidget(nullptr, flagsOf(style)))
    , m_style(style)
    , m_focus(keyboardFocus())
    , m_hideWatcher(std::make_unique<HideWatcher>(*this))
{
    m_window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    m_window->setFixedSize(content->size().expandedTo(content->minimumSize()));
}

PopoverWindow::~PopoverWindow()
{
    // Both filters go before the window: deleting it while visible can hide it, and the watcher
    // would then call back into an object being destroyed.
    m_hideWatcher.reset();
    m_shortcutFilter.reset();
    delete m_window;
}

void PopoverWindow::forwardShortcut(std::function<std::optional<KeyCombination>()> keys, std::function<void()> pressed)
{
    m_shortcutFilter.reset();
    if (m_style == Style::besideTray)
        m_shortcutFilter = std::make_unique<ShortcutFilter>(m_window, std::move(keys), std::move(pressed));
}

bool PopoverWindow::isPressOf(const KeyCombination& combination, const QKeyEvent& event)
{
    // A held key repeats its press; counting the repeats would trigger the shortcut again and
    // again.
    if (event.isAutoRepeat())
        return false;
    const xkb_keysym_t keysym = xkb_keysym_from_name(combination.key.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol)
        return false;
    bool sameKey = false;
    // Both sides are lowercased because Shift changes the keysym: for the key "v", Shift+V arrives
    // as 0x56 and becomes 0x76, the keysym of "v". Without a native key only the printable range
    // can be compared, and other keys never match.
    if (event.nativeVirtualKey() != 0)
        sameKey = xkb_keysym_to_lower(event.nativeVirtualKey()) == xkb_keysym_to_lower(keysym);
    else if (keysym >= 0x20 && keysym <= 0x7e) // Latin-1 printable: Qt's key is the capital
        sameKey = event.key() == static_cast<int>(xkb_keysym_to_upper(keysym));
    if (!sameKey)
        return false;
    // Qt sets the keypad flag for keys of the number block; left in, it would spoil the exact
    // comparison below, where one modifier too many is already a mismatch.
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    Qt::KeyboardModifiers wanted;
    if (combination.has(Modifier::control))
        wanted |= Qt::ControlModifier;
    if (combination.has(Modifier::alt))
        wanted |= Qt::AltModifier;
    if (combination.has(Modifier::shift))
        wanted |= Qt::ShiftModifier;
    if (combination.has(Modifier::super))
        wanted |= Qt::MetaModifier;
    return held == wanted;
}

void PopoverWindow::show(QRect anchor)
{
    // Only a closed window records the focus: calling show() on an open one could otherwise note
    // the popover itself as the place to return to.
    if (m_focus && !m_window->isVisible())
        m_cameFrom = m_focus->focusedWindow();
    if (m_style == Style::besideTray)
        m_window->move(position(anchor, m_window->size(), screenAreaFor(anchor)));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PopoverWindow::close()
{
    m_window->hide();
}

bool PopoverWindow::isShown() const
{
    return m_window->isVisible();
}

bool PopoverWindow::holdsKeyboard() const
{
    return m_style == Style::besideTray ? m_window->isVisible() : m_window->isActiveWindow();
}

bool PopoverWindow::hasGivenKeyboardBack() const
{
    // A non-null focusWindow() means some window of this application has the focus. Without
    // m_focus that is all that can be known; with it, X must also name a focused window other than
    // this one.
    if (holdsKeyboard() || QGuiApplication::focusWindow())
        return false;
    if (!m_focus)
        return true;
    const auto focused = m_focus->focusedWindow();
    return focused && *focused != m_window->winId();
}

void PopoverWindow::giveKeyboardBack()
{
    // Closing a window that held the keyboard leaves it with no one when there
    // is no window manager to pass it on.
    if (!m_focus || !m_cameFrom)
        return;
    const auto focused = m_focus->focusedWindow();
    if (!focused || *focused == m_window->winId())
        m_focus->giveTo(*m_cameFrom);
}

QPoint PopoverWindow::position(QRect anchor, QSize size, QRect screenArea)
{
    // QRect's right() and bottom() are the last pixels inside, hence each + 1. In an area of
    // 1920x1080 at the origin, a 24x24 icon at (1880, 1050) and a 300x400 window give x = 1891 -
    // 150 = 1741, clamped to 1620, and y = 1078, which does not fit, so 1050 - 4 - 400 = 646.
    if (anchor.isEmpty())
        return { screenArea.right() + 1 - size.width(), screenArea.top() };
    int x = anchor.center().x() - size.width() / 2;
    int y = anchor.bottom() + 1 + gapToIcon;
    if (y + size.height() > screenArea.bottom() + 1)
        y = anchor.top() - gapToIcon - size.height();
    // The inner max keeps the upper bound from falling below the lower, which std::clamp forbids;
    // a window larger than the area then starts at its left or top edge.
    x = std::clamp(x, screenArea.left(), std::max(screenArea.left(), screenArea.right() + 1 - size.width()));
    y = std::clamp(y, screenArea.top(), std::max(screenArea.top(), screenArea.bottom() + 1 - size.height()));
    return { x, y };
}

} // namespace platform
