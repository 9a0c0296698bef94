// Another program's windows as a screen reader finds them: through the
// desktop's accessibility bus, each control by its role and its name, with
// its state and its place on the screen. A test finds a control so, and then
// points at it and clicks with the real pointer.
#pragma once

#include <QDBusConnection>
#include <QRect>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace testing_support {

// The roles and states of the accessibility protocol that the tests ask for.
enum class AccessibleRole : std::uint32_t {
    checkBox = 7,
    comboBox = 11,
    dialog = 16,
    label = 29,
    listItem = 32,
    pushButton = 43,
    text = 61,
};

enum class AccessibleState : std::uint32_t {
    checked = 4,
    enabled = 8,
    focused = 12,
    showing = 25,
};

struct AccessibleElement {
    QString service;
    QString path;
    QString name;
    std::uint32_t role = 0;
    std::uint64_t states = 0;
    QRect extents; // on the screen

    bool is(AccessibleRole wanted) const { return role == static_cast<std::uint32_t>(wanted); }
    bool has(AccessibleState state) const { return (states >> static_cast<std::uint32_t>(state)) & 1; }
};

class AccessibleApplication {
public:
    // The program of this process, once it has joined the accessibility bus.
    explicit AccessibleApplication(std::int64_t processId);

    // Whether the desktop has an accessibility bus and the program is on it.
    bool isReachable();
    // Which of the program's windows a search looks in, by their titles.
    using Windows = std::function<bool(const QString& title)>;
    static Windows titled(const QString& title)
    {
        return [title](const QString& shown) { return shown == title; };
    }

    // Every control that is showing in those windows, in the order of the
    // tree: a window before its children.
    std::vector<AccessibleElement> elements(const Windows& windows);
    // The first showing control there with this name (and role).
    std::optional<AccessibleElement> find(
        const Windows& windows, const QString& name, std::optional<AccessibleRole> role = std::nullopt);
    // Serves the event loop until that control shows.
    std::optional<AccessibleElement> waitFor(const Windows& windows, const QString& name,
        std::optional<AccessibleRole> role = std::nullopt, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // What a text control holds.
    QString text(const AccessibleElement& element);
    // The same control as now seen, or nothing when it has gone.
    std::optional<AccessibleElement> refreshed(const AccessibleElement& element);

private:
    std::optional<AccessibleElement> applicationRoot();
    AccessibleElement describe(const QString& service, const QString& path);
    std::vector<std::pair<QString, QString>> children(const QString& service, const QString& path);
    void collect(const AccessibleElement& element, std::vector<AccessibleElement>& into);

    std::int64_t m_processId;
    std::optional<QDBusConnection> m_bus;
};

// A press of the real pointer in the middle of the control. The caller waits
// for what the press brings about.
void pointAndClick(const AccessibleElement& element);

} // namespace testing_support
