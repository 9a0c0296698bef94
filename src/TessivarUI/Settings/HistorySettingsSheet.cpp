/*
 * Builds a sheet that edits how long the history is kept and offers a button to clear it. The
 * constructor runs the two builders first, since they create the controls that the subscription
 * and the connections use. A pick is written to the application state, and the subscription to
 * that state sets the picker and its caption. Clearing is only signalled to the owner.
 */
#include "TessivarUI/Settings/HistorySettingsSheet.h"

#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/FormRow.h"
#include "TessivarUI/Components/FormSection.h"
#include "TessivarUI/Components/GroupedForm.h"
#include "TessivarUI/Components/MenuPicker.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Settings/SettingsTexts.h"

#include <QBoxLayout>

namespace tessivar {

// The picker's handler keeps appState by reference, so the state must outlive the sheet.
HistorySettingsSheet::HistorySettingsSheet(AppState& appState, QWidget* window)
    : ModalSheet(window, size)
{
    setAccessibleName(productText("History Settings"));
    contentLayout()->addWidget(titleBar());
    contentLayout()->addWidget(new Divider);
    contentLayout()->addWidget(form(), 1);
    m_subscriptions.push_back(appState.historyRetentionDays.subscribe([this](std::int64_t days) {
        // The picker deals in doubles and the state in whole days: 30 is shown as 30.0, and a
        // picked 30.0 is stored as 30.
        m_retention->showValue(static_cast<double>(days));
        // Qualified, because the member function of the same name would otherwise hide the free
        // one.
        m_caption->setText(productText(tessivar::retentionCaption(days)).toStdString());
    }));
    connect(m_retention, &MenuPicker::picked, this,
        [&appState](double days) { appState.historyRetentionDays = static_cast<std::int64_t>(days); });
    connect(m_done, &QPushButton::clicked, this, &ModalSheet::dismiss);
    connect(m_clearAll, &QPushButton::clicked, this, [this] {
        // Sent before the sheet closes, so a directly connected owner has already acted by then.
        emit clearAllRequested();
        dismiss();
    });
}

QWidget* HistorySettingsSheet::titleBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 12, 12);
    row->addWidget(new TextLabel("History Settings", textStyleFont(TextStyle::headline), Tone::primary));
    row->addStretch();
    m_done = new SecondaryButton("Done", SecondaryButton::bordered(13));
    row->addWidget(m_done);
    return bar;
}

QWidget* HistorySettingsSheet::form()
{
    auto* form = new GroupedForm;
    auto* retention = new FormSection("Retention");
    auto* keep = new FormRow("Keep history for");
    m_retention = new MenuPicker(retentionChoices());
    keep->setAccessory(m_retention);
    m_caption = new WrappedText(textStyleFont(TextStyle::caption), Tone::secondary);
    keep->addBelow(m_caption);
    retention->addRow(keep);
    form->addSection(retention);

    auto* manage = new FormSection("Manage");
    SecondaryButton::Look look = SecondaryButton::plain(Tone::red, 13, "trash");
    m_clearAll = new SecondaryButton("Clear All History", look);
    // The stretch after the button keeps it at the leading edge instead of across the whole row.
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 4, 0, 4);
    line->addWidget(m_clearAll);
    line->addStretch();
    manage->addRow(holder);
    form->addSection(manage);
    return form;
}

QString HistorySettingsSheet::retentionCaption() const
{
    return m_caption->text();
}

} // namespace tessivar
