// The application's own announcements by name, from one part to whichever
// others listen ("TessivarWillTerminate" before the popover's Quit ends the
// application). Nothing leaves the process. Main thread only.
#pragma once

#include <QObject>
#include <QString>

#include <string_view>

namespace tessivar {

inline constexpr std::string_view willTerminateNotification = "TessivarWillTerminate";

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& defaultCenter();

    // Tells every listener at once, before returning.
    void post(std::string_view name);

signals:
    void posted(const QString& name);
};

} // namespace tessivar
