// The pasteboard through the desktop portal's clipboard, on the remote-desktop
// grant that also carries the keyboard (newer GNOME and KDE). The portal has
// no primary selection, and while the grant carries no clipboard another
// pasteboard serves: the compositor's clipboard control, else the toolkit's.
// What this pasteboard wrote it hands out itself from the main thread until
// another program copies.
#pragma once

#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Desktop/RemoteDesktopSession.h"

#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>

#include <memory>

namespace platform {

class PortalPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT
public:
    PortalPasteboard(std::shared_ptr<RemoteDesktopSession> session, std::unique_ptr<Pasteboard> otherwise,
        QDBusConnection bus = QDBusConnection::sessionBus());

    static bool isOffered(QDBusConnection bus = QDBusConnection::sessionBus());

    PasteboardContents contents(Selection selection) const override;
    void write(Selection selection, const PasteboardContents& contents) override;
    void writeText(Selection selection, const std::string& text) override;
    std::optional<std::string> text(Selection selection) const override;

private slots:
    void ownerChanged(const QDBusObjectPath& session, const QVariantMap& options);
    void transferRequested(const QDBusObjectPath& session, const QString& mimeType, uint serial);

private:
    bool servesClipboard(Selection selection) const;
    std::string read(const QString& mimeType) const;

    std::shared_ptr<RemoteDesktopSession> m_session;
    std::unique_ptr<Pasteboard> m_otherwise;
    QDBusConnection m_bus;
    std::optional<PasteboardContents> m_written;
    QStringList m_offeredTypes;
};

} // namespace platform
