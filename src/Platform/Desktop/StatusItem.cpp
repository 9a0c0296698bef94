/*
 * Wraps Qt's tray icon and reports a single or double click on it as clicked.
 */
#include "Platform/Desktop/StatusItem.h"

namespace platform {

StatusItem::StatusItem()
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activations, such as a middle click or a request for the context menu, are
        // ignored.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit clicked();
    });
}

bool StatusItem::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusItem::setIcon(const QIcon& icon, const QString& toolTip)
{
    m_icon.setIcon(icon);
    m_icon.setToolTip(toolTip);
}

void StatusItem::show()
{
    m_icon.show();
}

void StatusItem::remove()
{
    m_icon.hide();
}

} // namespace platform
