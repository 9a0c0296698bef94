#include "Platform/Desktop/PopoverWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {
namespace {

constexpr int gapToIcon = 4; // pixels between the icon and the window

Qt::WindowFlags flagsOf(PopoverWindow::Style style)
{
    if (style == PopoverWindow::Style::besideTray)
        return Qt::Popup | Qt::FramelessWindowHint;
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
}

QRect screenAreaFor(QRect anchor)
{
    QScreen* screen = anchor.isEmpty() ? nullptr : QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

PopoverWindow::PopoverWindow(QWidget* content, Style style, const QString& title)
    : m_window(new QWidget(nullptr, flagsOf(style)))
    , m_style(style)
{
    m_window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    m_window->setFixedSize(content->size().expandedTo(content->minimumSize()));
}

PopoverWindow::~PopoverWindow()
{
    delete m_window;
}

void PopoverWindow::show(QRect anchor)
{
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

QPoint PopoverWindow::position(QRect anchor, QSize size, QRect screenArea)
{
    if (anchor.isEmpty())
        return { screenArea.right() + 1 - size.width(), screenArea.top() };
    int x = anchor.center().x() - size.width() / 2;
    int y = anchor.bottom() + 1 + gapToIcon;
    if (y + size.height() > screenArea.bottom() + 1)
        y = anchor.top() - gapToIcon - size.height();
    x = std::clamp(x, screenArea.left(), std::max(screenArea.left(), screenArea.right() + 1 - size.width()));
    y = std::clamp(y, screenArea.top(), std::max(screenArea.top(), screenArea.bottom() + 1 - size.height()));
    return { x, y };
}

} // namespace platform
