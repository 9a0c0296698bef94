// The application's item in the desktop's tray: an icon with a tooltip that
// tells of a click. Qt's tray icon speaks both StatusNotifierItem and the older
// XEmbed tray, so this works under most panels; where there is no tray at all
// the item is never shown and the caller offers an ordinary window instead.
#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

namespace platform {

class StatusItem : public QObject {
    Q_OBJECT
public:
    StatusItem();

    // Whether the desktop has a tray right now.
    static bool isTrayAvailable();

    void setIcon(const QIcon& icon, const QString& toolTip);
    void show();
    // Takes the item out of the tray.
    void remove();
    bool isShown() const { return m_icon.isVisible(); }

    // Where the icon sits on the screen; empty where the tray does not say.
    QRect geometry() const { return m_icon.geometry(); }

signals:
    void clicked();

private:
    QSystemTrayIcon m_icon;
};

} // namespace platform
