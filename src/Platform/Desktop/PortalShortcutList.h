// The shortcuts of a portal session as they travel over D-Bus: an identifier
// with its properties ("description", "preferred_trigger", "trigger_description").
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace platform {

struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

using PortalShortcutList = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// Registers the types of the portal's messages with D-Bus; any number of calls.
void registerPortalShortcutTypes();

// The list in a result, which arrives as a D-Bus argument still to be read.
PortalShortcutList portalShortcutsIn(const QVariant& value);

} // namespace platform

Q_DECLARE_METATYPE(platform::PortalShortcut)
Q_DECLARE_METATYPE(platform::PortalShortcutList)
