/*
 * Builds the settings page as one column of labels, check boxes and an update button. Each check
 * box is tied both ways to a published setting, while the button follows the updater's busy state.
 * The application state and the updater are used by reference and must outlive the window.
 */
#include "Tessivar/SettingsWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivar {
namespace {

// A check box that shows a stored setting and writes the user's changes to it.
QCheckBox* settingBox(const QString& label, Published<bool>& setting, std::vector<Subscription>& subscriptions)
{
    auto* box = new QCheckBox(label);
    subscriptions.push_back(setting.subscribe([box](bool value) { box->setChecked(value); }));
    QObject::connect(box, &QCheckBox::toggled, box, [&setting](bool checked) {
        // Setting the box from the subscription fires toggled as well; when the stored value
        // already equals the box, nothing is written and the change does not go round again.
        if (setting.get() != checked)
            setting = checked;
    });
    return box;
}

} // namespace

SettingsWindow::SettingsWindow(AppState& appState, UpdateManager& updates, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* title = new QLabel("General");
    title->setStyleSheet("font-size: 28px; font-weight: bold;");
    layout->addWidget(title);
    layout->addWidget(new QLabel("Configure your dictation preferences"));
    layout->addWidget(settingBox("Sound feedback", appState.soundFeedbackEnabled, m_subscriptions));
    layout->addWidget(settingBox("Auto-paste transcripts", appState.autoPasteEnabled, m_subscriptions));
    layout->addWidget(settingBox("Launch at login", appState.launchAtLogin, m_subscriptions));
    layout->addStretch();
    layout->addWidget(new QLabel(QString::fromStdString("Version " + updates.currentVersion())));
    auto* check = new QPushButton("Check for Updates");
    layout->addWidget(check, 0, Qt::AlignLeft);
    connect(check, &QPushButton::clicked, this, [&updates] { updates.checkForUpdates(); });
    // The subscriptions are a member, so they are destroyed before the QWidget base deletes the
    // button captured here.
    m_subscriptions.push_back(updates.isCheckingForUpdates.subscribe([check](bool busy) { check->setEnabled(!busy); }));
}

} // namespace tessivar
