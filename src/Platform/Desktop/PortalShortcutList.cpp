/*
 * Teaches Qt's D-Bus layer to write and read a shortcut as a structure, and unpacks shortcut lists
 * from results. The types must be registered before a message carrying them is sent or a slot
 * taking them is connected.
 */
#include "Platform/Desktop/PortalShortcutList.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>

namespace platform {

// The order of the fields is the wire format, (sa{sv}); the reading operator has to follow the
// same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerPortalShortcutTypes()
{
    static const bool registered = [] {
        // Signal connections find a slot's parameter types by name, and a type
        // has a name only once registered.
        qRegisterMetaType<QDBusObjectPath>();
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcutList>();
        return true;
    }();
    (void)registered;
}

PortalShortcutList portalShortcutsIn(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<PortalShortcutList>(value.value<QDBusArgument>());
    // Covers a value that already holds the list; any other type yields an empty list.
    return value.value<PortalShortcutList>();
}

} // namespace platform
