/*
 * Opens and closes the windows around the rules section: the application selector, the rule picker
 * and the delete alert. The section reports clicks through three callbacks; adding goes through
 * the selector to the picker, editing goes straight to the picker. The pointers to the open
 * windows decide whether a request is ignored or replaces what is there, and closeAll uses them to
 * dismiss whatever is still open.
 */
#include "TessivarUI/Personas/AppRulesPanel.h"

#include "TessivarCore/Services/NotificationCenter.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/ModalSheet.h"
#include "TessivarUI/Personas/AppRulePickerView.h"
#include "TessivarUI/Personas/AppSelectorView.h"
#include "TessivarUI/Personas/AppSpecificPersonasSection.h"

#include <QBoxLayout>

namespace tessivar {

AppRulesPanel::AppRulesPanel(AppState& appState, AppDetectionService& applications, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_applications(applications)
    , m_section(new AppSpecificPersonasSection(appState,
          { [this] { presentSelector(); }, [this](DetectedApp app) { presentPicker(std::move(app)); },
              [this](AppRule rule) { confirmDeletion(std::move(rule)); } }))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);
    // The receiver is this panel, so the connection ends with it. Other notifications pass through
    // here and are ignored.
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name.toStdString() == willTerminateNotification)
            closeAll();
    });
}

AppRulesPanel::~AppRulesPanel()
{
    closeAll();
}

void AppRulesPanel::presentSelector()
{
    // While a selector is open, a further request does nothing.
    if (m_selectorSheet)
        return;
    auto* sheet = new ModalSheet(this);
    auto* selector = new AppSelectorView(
        m_appState, m_applications,
        [this, sheet](DetectedApp app) {
            // The rule picker takes the selector's place at once.
            sheet->dismiss();
            presentPicker(std::move(app));
        },
        [sheet] { sheet->dismiss(); });
    selector->answer(*sheet);
    sheet->contentLayout()->addWidget(selector);
    m_selectorSheet = sheet;
    m_selector = selector;
    sheet->present();
}

void AppRulesPanel::presentPicker(DetectedApp app)
{
    // A picker for another application replaces the one that is open.
    if (m_pickerSheet)
        m_pickerSheet->dismiss();
    auto* sheet = new ModalSheet(this);
    // The callback holds its own sheet rather than m_pickerSheet, which may point to a newer one
    // by the time it runs.
    auto* picker = new AppRulePickerView(std::move(app), m_appState, [sheet] { sheet->dismiss(); });
    picker->answer(*sheet);
    sheet->contentLayout()->addWidget(picker);
    m_pickerSheet = sheet;
    m_picker = picker;
    sheet->present();
}

void AppRulesPanel::confirmDeletion(AppRule rule)
{
    if (m_deleteAlert)
        return;
    m_deleteAlert
        = new ConfirmAlert({ "Delete app rule?", "This action cannot be undone", "Delete", true, true }, this);
    // The tick carries over from the previous alert, even one that was cancelled, but only a
    // confirmed deletion turns it into a setting.
    m_deleteAlert->setDontAskAgain(m_dontAskAgain);
    connect(m_deleteAlert, &ConfirmAlert::cancelled, this, [this] { m_dontAskAgain = m_deleteAlert->dontAskAgain(); });
    // The identifier is copied into the handler because the rule parameter is gone by the time the
    // user answers.
    connect(m_deleteAlert, &ConfirmAlert::confirmed, this, [this, id = rule.id] {
        m_dontAskAgain = m_deleteAlert->dontAskAgain();
        if (m_dontAskAgain)
            m_appState.showAppRuleDeleteConfirmation = false;
        m_appState.deleteAppRule(id);
    });
    m_deleteAlert->present();
}

void AppRulesPanel::closeAll()
{
    // Each pointer is tested first, since any of the windows may be absent.
    for (ModalSheet* sheet : { m_selectorSheet.data(), m_pickerSheet.data() }) {
        if (sheet)
            sheet->dismiss();
    }
    if (m_deleteAlert)
        m_deleteAlert->dismiss();
}

} // namespace tessivar
