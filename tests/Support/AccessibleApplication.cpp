/*
 * Reads another program's control tree with blocking D-Bus calls and turns the replies into plain
 * element snapshots. A search starts at applicationRoot, which connects to the accessibility bus
 * on first use and picks the program by its process id, then goes through the matching windows
 * depth first. Nothing but the connection is kept between searches, so a repeated search sees the
 * present tree. A failed call becomes an empty answer, which the decoders turn into an empty name,
 * role 0, no states or an empty rectangle. Functions that use m_bus directly rely on an earlier
 * search having set it.
 */
#include "Support/AccessibleApplication.h"

#include "Support/DesktopSession.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace testing_support {
namespace {

constexpr auto accessibleInterface = "org.a11y.atspi.Accessible";
constexpr auto registryService = "org.a11y.atspi.Registry";
constexpr auto rootPath = "/org/a11y/atspi/accessible/root";
constexpr std::uint32_t screenCoordinates = 0;

// Waits at most five seconds for the reply. An error and a timeout both come back as an empty
// list, so a control that vanishes in the middle of a walk does not stop the walk.
QList<QVariant> ask(QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
    const QString& method, const QList<QVariant>& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
    return answer.type() == QDBusMessage::ReplyMessage ? answer.arguments() : QList<QVariant> {};
}

// Decodes an array of (service, object path) pairs. Both halves are needed to address an element,
// because a path means something only within its service.
std::vector<std::pair<QString, QString>> references(const QList<QVariant>& answer)
{
    std::vector<std::pair<QString, QString>> found;
    if (answer.isEmpty())
        return found;
    const auto list = answer.front().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.emplace_back(service, path.path());
    }
    list.endArray();
    return found;
}

// The state set arrives as 32-bit words, lowest first, and two of them fill the result. Bit 1 of
// the second word becomes bit 33, so AccessibleElement::has can test a state by its number.
std::uint64_t statesOf(const QList<QVariant>& answer)
{
    if (answer.isEmpty())
        return 0;
    const auto words = answer.front().value<QDBusArgument>();
    std::uint64_t states = 0;
    int shift = 0;
    words.beginArray();
    while (!words.atEnd()) {
        std::uint32_t word = 0;
        words >> word;
        states |= static_cast<std::uint64_t>(word) << shift;
        shift += 32;
    }
    words.endArray();
    return states;
}

QRect extentsOf(const QList<QVariant>& answer)
{
    if (answer.isEmpty())
        return {};
    const auto box = answer.front().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return { x, y, width, height };
}

} // namespace

AccessibleApplication::AccessibleApplication(std::int64_t processId)
    : m_processId(processId)
{
}

bool AccessibleApplication::isReachable()
{
    return applicationRoot().has_value();
}

std::optional<AccessibleElement> AccessibleApplication::applicationRoot()
{
    if (!m_bus) {
        // The accessibility bus is separate from the session bus, which is asked only for its
        // address. Without a valid answer m_bus stays unset, and the next call tries again.
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        if (!address.isValid())
            return std::nullopt;
        // Qt keeps connections by name, so the process id in the name gives objects for different
        // programs a connection each.
        m_bus = QDBusConnection::connectToBus(address.value(), "accessibility-" + QString::number(m_processId));
    }
    // The registry's children are the applications on the bus. The owner of each service name is
    // compared by process id, so the program's title plays no part.
    for (const auto& [service, path] : children(registryService, rootPath)) {
        if (m_bus->interface()->servicePid(service).value() == m_processId)
            return describe(service, path);
    }
    return std::nullopt;
}

// Makes four separate calls, so the fields are not one atomic picture: a control that changes
// meanwhile can show its old name with its new state.
AccessibleElement AccessibleApplication::describe(const QString& service, const QString& path)
{
    AccessibleElement element { service, path, {}, 0, 0, {} };
    const auto name = ask(*m_bus, service, path, "org.freedesktop.DBus.Properties", "Get",
        { QString(accessibleInterface), QString("Name") });
    // Properties.Get wraps the value in a D-Bus variant, which has to be opened before the string
    // can be read.
    if (!name.isEmpty())
        element.name = name.front().value<QDBusVariant>().variant().toString();
    const auto role = ask(*m_bus, service, path, accessibleInterface, "GetRole");
    // Role 0 stands for no answer, and refreshed relies on it to notice a control that has gone.
    element.role = role.isEmpty() ? 0 : role.front().toUInt();
    element.states = statesOf(ask(*m_bus, service, path, accessibleInterface, "GetState"));
    // fromValue keeps the argument an unsigned 32-bit integer, the type the method's signature
    // asks for. Screen coordinates let pointAndClick hand the result straight to the pointer.
    element.extents = extentsOf(ask(
        *m_bus, service, path, "org.a11y.atspi.Component", "GetExtents", { QVariant::fromValue(screenCoordinates) }));
    return element;
}

std::vector<std::pair<QString, QString>> AccessibleApplication::children(const QString& service, const QString& path)
{
    return references(ask(*m_bus, service, path, accessibleInterface, "GetChildren"));
}

// Adds the element before its children. A child that is not showing is left out with its whole
// subtree, even if something below it claims to show.
void AccessibleApplication::collect(const AccessibleElement& element, std::vector<AccessibleElement>& into)
{
    into.push_back(element);
    for (const auto& [service, path] : children(element.service, element.path)) {
        AccessibleElement child = describe(service, path);
        if (child.has(AccessibleState::showing))
            collect(child, into);
    }
}

std::vector<AccessibleElement> AccessibleApplication::elements(const Windows& windows)
{
    std::vector<AccessibleElement> found;
    const auto root = applicationRoot();
    if (!root)
        return found;
    for (const auto& [service, path] : children(root->service, root->path)) {
        const AccessibleElement window = describe(service, path);
        if (windows(window.name) && window.has(AccessibleState::showing))
            collect(window, found);
    }
    return found;
}

std::optional<AccessibleElement> AccessibleApplication::find(
    const Windows& windows, const QString& name, std::optional<AccessibleRole> role)
{
    // When several controls share the name, the first in tree order wins; a role narrows the
    // choice.
    for (const AccessibleElement& element : elements(windows)) {
        if (element.name == name && (!role || element.is(*role)))
            return element;
    }
    return std::nullopt;
}

std::optional<AccessibleElement> AccessibleApplication::waitFor(
    const Windows& windows, const QString& name, std::optional<AccessibleRole> role, std::chrono::milliseconds limit)
{
    std::optional<AccessibleElement> found;
    // Each attempt overwrites found, so the last one decides the result, which is empty if the
    // control never appeared.
    spinUntil([&] { return (found = find(windows, name, role)).has_value(); }, limit);
    return found;
}

QString AccessibleApplication::text(const AccessibleElement& element)
{
    // The offsets 0 and -1 ask for the text from its start to its end.
    const auto answer = ask(*m_bus, element.service, element.path, "org.a11y.atspi.Text", "GetText", { 0, -1 });
    return answer.isEmpty() ? QString() : answer.front().toString();
}

std::optional<AccessibleElement> AccessibleApplication::refreshed(const AccessibleElement& element)
{
    if (!m_bus)
        return std::nullopt;
    AccessibleElement now = describe(element.service, element.path);
    // A control that no longer answers has role 0, while a hidden one still answers but lacks the
    // showing state. Both count as gone.
    if (now.role == 0 || !now.has(AccessibleState::showing))
        return std::nullopt;
    return now;
}

void pointAndClick(const AccessibleElement& element)
{
    // The centre is in whole pixels: a control at x 100 with width 50 is pressed at x 124.
    const QPoint centre = element.extents.center();
    // The click carries no position and lands wherever the pointer is, so the move has to come
    // first.
    run("xdotool", { "mousemove", QString::number(centre.x()), QString::number(centre.y()) });
    run("xdotool", { "click", "1" });
}

} // namespace testing_support
