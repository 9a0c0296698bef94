/*
 * Turns a settings pane into a list of candidate programs and starts the first one that is
 * installed and can be launched. The desktop names come from the environment, and open walks the
 * list in two rounds against them. The list's own order decides within a round, so the place of an
 * entry matters.
 */
#include "Platform/Desktop/SettingsLinks.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {
namespace {

struct Command {
    QString desktop; // empty: any desktop
    QString program;
    QStringList arguments;
};

// Candidates in order of preference. A pane no desktop has a page for (the
// on-device model is a server the user runs) has no candidate at all.
std::vector<Command> candidatesFor(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::accessibilityPrivacy:
        return { { "GNOME", "gnome-control-center", { "universal-access" } },
            { "KDE", "systemsettings", { "kcm_access" } } };
    case SettingsPane::microphonePrivacy:
        // An entry without a desktop passes the first round everywhere: under XFCE pavucontrol is
        // tried before gnome-control-center, although it stands last.
        return { { "GNOME", "gnome-control-center", { "sound" } }, { "KDE", "systemsettings", { "kcm_pulseaudio" } },
            { "", "pavucontrol", { "--tab=4" } } };
    case SettingsPane::generalPrivacy:
        return { { "GNOME", "gnome-control-center", { "privacy" } }, { "KDE", "systemsettings", {} },
            { "XFCE", "xfce4-settings-manager", {} } };
    case SettingsPane::notifications:
        return { { "GNOME", "gnome-control-center", { "notifications" } },
            { "KDE", "systemsettings", { "kcm_notifications" } }, { "XFCE", "xfce4-notifyd-config", {} } };
    case SettingsPane::softwareUpdate:
        return { { "GNOME", "gnome-software", { "--mode=updates" } },
            { "KDE", "plasma-discover", { "--mode", "update" } }, { "", "update-manager", {} } };
    case SettingsPane::sound:
        return { { "GNOME", "gnome-control-center", { "sound" } }, { "KDE", "systemsettings", { "kcm_pulseaudio" } },
            { "", "pavucontrol", { "--tab=4" } } };
    case SettingsPane::onDeviceModel: return {};
    }
    return {};
}

bool runsOn(const Command& command, const QStringList& desktops)
{
    return command.desktop.isEmpty() || desktops.contains(command.desktop, Qt::CaseInsensitive);
}

} // namespace

bool DesktopSettingsLinks::open(SettingsPane pane)
{
    // The variable can hold several names: "ubuntu:GNOME" gives two, and the second matches the
    // GNOME entries. When it is unset, only the entries for any desktop pass the first round.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
    const std::vector<Command> candidates = candidatesFor(pane);
    // The running desktop's own program first; another installed one after it.
    for (bool ownDesktopOnly : { true, false }) {
        for (const Command& command : candidates) {
            if (ownDesktopOnly && !runsOn(command, desktops))
                continue;
            // An empty path means the program is not installed. That and a failed start both lead
            // on to the next candidate. Started detached, the program keeps running after this
            // application ends.
            const QString program = QStandardPaths::findExecutable(command.program);
            if (!program.isEmpty() && QProcess::startDetached(program, command.arguments))
                return true;
        }
    }
    return false;
}

} // namespace platform
