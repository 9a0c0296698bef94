/*
 * Assembles the form from its sections and connects them to the application state, the login and
 * the on-device model. Observed changes and the checks made on each showing all end in refresh(),
 * which reads the current values and decides what is visible. The sections hand their requests
 * back to the tab, which opens the editor or an alert and changes the state once the user has
 * confirmed. The form has to be built before anything is observed or refreshed, because refresh()
 * uses the sections without checking them.
 */
#include "TessivarUI/Personas/PersonasTab.h"

#include "Platform/Desktop/Browser.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/OnDevice/AppleIntelligenceHelper.h"
#include "TessivarCore/Services/NotificationCenter.h"
#include "TessivarCore/Services/SystemPreferencesHelper.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/FormSection.h"
#include "TessivarUI/Components/GroupedForm.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Personas/AIProviderSection.h"
#include "TessivarUI/Personas/EnablePersonasSection.h"
#include "TessivarUI/Personas/OpenRouterConnectionBlock.h"
#include "TessivarUI/Personas/PersonaEditorSheet.h"
#include "TessivarUI/Personas/PersonaListModel.h"
#include "TessivarUI/Personas/PersonaListSection.h"
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

const platform::Logger logger = coreLogger("PersonasTab");

} // namespace

PersonasTab::Services PersonasTab::Services::shared()
{
    return { OpenRouterOAuthManager::shared(), OpenRouterModelCache::shared(),
        [] { return AppleIntelligenceHelper::isAvailable(); },
        [](const std::string& url) { platform::openInBrowser(url); },
        [] { SystemSettingsHelper::openAppleIntelligenceSettings(); } };
}

PersonasTab::PersonasTab(AppState& appState, QWidget* parent)
    : PersonasTab(appState, Services::shared(), {}, parent)
{
}

PersonasTab::PersonasTab(AppState& appState, Services services, Places places, QWidget* parent)
    : SettingsTabPage("Personas", "Automatically adjust your tone for different apps", parent)
    , m_appState(appState)
    , m_services(std::move(services))
    , m_places(std::move(places))
{
    setAccessibleName(productText("Personas"));
    buildForm();
    observe();
    refresh();
}

// Appearance routines still waiting share m_alive and look at it before they touch the tab again.
// The sheet and alerts are deleted while the members their callbacks use still exist; a pointer
// that is already null is harmless here.
PersonasTab::~PersonasTab()
{
    *m_alive = false;
    // The sheets belong to the window, which may outlive the tab; they call back into it.
    delete m_editor.data();
    delete m_deleteAlert.data();
    delete m_disconnectAlert.data();
}

QWidget* PersonasTab::make(AppState& appState, Places places)
{
    return new PersonasTab(appState, Services::shared(), std::move(places));
}

FormSection* PersonasTab::section(std::string_view title, QWidget* content)
{
    auto* section = new FormSection(title);
    section->addRow(content);
    return section;
}

void PersonasTab::buildForm()
{
    // The picker function runs before any section exists: from the tab it can use appState(),
    // modelCache() and oauthManager(), while providerSection() and its like still return null.
    auto* modelPicker = m_places.modelPicker ? m_places.modelPicker(*this) : nullptr;
    m_connection = new OpenRouterConnectionBlock(
        m_services.oauth, { m_services.openURL, [this] { requestDisconnect(); } }, modelPicker);
    m_provider
        = new AIProviderSection(m_appState, { m_services.openURL, m_services.openOnDeviceSettings }, m_connection);
    form()->addSection(section("AI Provider", m_provider));
    m_enable = new EnablePersonasSection(m_appState, m_services.openOnDeviceSettings);
    form()->addSection(section({}, m_enable));

    if (m_places.appSpecificSection)
        m_personaSections.push_back(section({}, m_places.appSpecificSection(*this)));
    m_list = new PersonaListSection(m_appState,
        { [this](const Persona& persona) { presentEditPersona(persona); },
            [this](const Persona& persona) { requestDeletePersona(persona); } });
    m_personaSections.push_back(section({}, m_list));
    m_addPersona = new SecondaryButton("Add custom persona", SecondaryButton::bordered(captionSize));
    connect(m_addPersona, &QPushButton::clicked, this, &PersonasTab::presentCreatePersona);
    auto* addRow = new QWidget;
    auto* row = new QHBoxLayout(addRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_addPersona);
    row->addStretch();
    padAsFormRow(addRow);
    // This section is added unconditionally and last, so m_personaSections is never empty after
    // construction; showsPersonaSections() relies on that.
    m_personaSections.push_back(section({}, addRow));
    for (FormSection* personaSection : m_personaSections)
        form()->addSection(personaSection);
}

void PersonasTab::observe()
{
    // Observers hear a value before it is stored, and refresh() reads the stored ones. It
    // therefore has to run later, not inside the notification, or it would draw the old state.
    auto redraw = [this](const auto&) { m_refresh.request(); };
    m_subscriptions.push_back(m_appState.selectedAIProviderId.observe(redraw));
    m_subscriptions.push_back(m_appState.personasEnabled.observe(redraw));
    m_subscriptions.push_back(m_services.oauth.isConnected.observe(redraw));
    connect(&m_services.oauth, &OpenRouterOAuthManager::openRouterAuthenticationCompleted, this, [this] {
        auto refreshing = m_services.modelCache.refresh();
        Q_UNUSED(refreshing);
    });
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this, [this](const QString& name) {
        // The signal carries the name of whatever was posted, so other announcements are filtered
        // out here.
        if (name.toStdString() == willTerminateNotification)
            closeForTermination();
    });
}

PersonasAvailabilityInputs PersonasTab::availabilityInputs() const
{
    // The model flag is false until appear() has its first answer, so until then the on-device
    // provider counts as unavailable.
    return { m_appState.selectedAIProviderId.get(), m_services.oauth.isConnected.get(), m_onDeviceModelReady };
}

bool PersonasTab::isPersonasAvailable() const
{
    return tessivar::isPersonasAvailable(availabilityInputs());
}

bool PersonasTab::showsPersonaSections() const
{
    // isHidden() reports what refresh() set even while the tab itself is not on screen, where
    // isVisible() would be false regardless.
    return !m_personaSections.back()->isHidden();
}

void PersonasTab::refresh()
{
    // One snapshot serves both sections and the visibility below, so they agree. With personas on,
    // OpenRouter chosen and no connection, the persona sections are hidden even if the on-device
    // model is ready.
    const auto inputs = availabilityInputs();
    m_provider->refresh(inputs);
    m_enable->refresh(inputs);
    const bool shown = m_appState.personasEnabled.get() && tessivar::isPersonasAvailable(inputs);
    for (FormSection* personaSection : m_personaSections)
        personaSection->setVisible(shown);
}

void PersonasTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A QCoro task starts at once and runs on after its handle is dropped, so showing the tab
    // waits for nothing.
    auto appearing = appear();
    Q_UNUSED(appearing);
}

QCoro::Task<void> PersonasTab::appear()
{
    // The tab can be destroyed during any wait below. The copy keeps the flag readable, and the
    // local references avoid reaching through m_services, which goes away with the tab.
    const auto alive = m_alive;
    auto& oauth = m_services.oauth;
    auto& modelCache = m_services.modelCache;
    // Both questions go out at once; the model server may be slow to answer.
    std::optional<QCoro::Task<bool>> asking;
    if (m_services.isOnDeviceModelReady)
        asking.emplace(m_services.isOnDeviceModelReady());
    auto checking = oauth.checkConnectionStatus();
    co_await checking;
    if (oauth.isConnected.get()) {
        auto refreshing = modelCache.refreshIfNeeded();
        co_await refreshing;
    }
    // Without a way to ask, the model flag keeps its value; a changed connection still reaches
    // refresh() through its observer.
    if (!asking)
        co_return;
    const bool ready = co_await *asking;
    // Only past this check may members be used again.
    if (!*alive)
        co_return;
    m_onDeviceModelReady = ready;
    refresh();
}

void PersonasTab::presentCreatePersona()
{
    presentEditor(PersonaEditorModel::creating());
}

void PersonasTab::presentEditPersona(const Persona& persona)
{
    presentEditor(PersonaEditorModel::editing(persona));
}

void PersonasTab::presentEditor(PersonaEditorModel model)
{
    // An editor that is still open makes way, so m_editor can follow the new one alone.
    if (m_editor)
        m_editor->dismiss();
    m_editor = new PersonaEditorSheet(
        m_appState, std::move(model),
        [this] {
            // The pointer is read when the callback runs, and QPointer is null once the sheet has
            // been deleted.
            if (m_editor)
                m_editor->dismiss();
        },
        this, m_services.makePersonaId);
    m_editor->present();
}

void PersonasTab::requestDeletePersona(const Persona& persona)
{
    // With confirmation switched off the persona goes at once and no alert is made.
    if (personaDeletion(m_appState.showPersonaDeleteConfirmation.get()) == PersonaDeletion::deleteAtOnce) {
        m_appState.deletePersona(persona.id);
        return;
    }
    // The reference belongs to a list row that a rebuild may delete while the alert is open, so
    // the tab keeps its own copy.
    m_personaToDelete = persona;
    m_deleteAlert = new ConfirmAlert(
        { deletePersonaAlertTitle(m_personaToDelete), "This action cannot be undone", "Delete", true, true }, this);
    // The tick carries over from the previous alert. Ticking it and then cancelling shows the next
    // alert already ticked, but the setting is unchanged, so the question is still asked.
    m_deleteAlert->setDontAskAgain(m_dontAskPersonaDeleteAgain);
    connect(m_deleteAlert, &ConfirmAlert::cancelled, this,
        [this] { m_dontAskPersonaDeleteAgain = m_deleteAlert->dontAskAgain(); });
    connect(m_deleteAlert, &ConfirmAlert::confirmed, this, [this] {
        m_dontAskPersonaDeleteAgain = m_deleteAlert->dontAskAgain();
        if (m_personaToDelete)
            deletePersona(*m_personaToDelete, m_dontAskPersonaDeleteAgain);
    });
    m_deleteAlert->present();
}

void PersonasTab::deletePersona(const Persona& persona, bool dontAskAgain)
{
    // Switching the setting off makes the next requestDeletePersona() take the path without an
    // alert.
    if (dontAskAgain)
        m_appState.showPersonaDeleteConfirmation = false;
    m_appState.deletePersona(persona.id);
    logger.info("[PersonasTab] Deleted a persona");
}

void PersonasTab::requestDisconnect()
{
    m_disconnectAlert
        = new ConfirmAlert({ "Disconnect from OpenRouter?", "You'll need to reconnect to use OpenRouter models.",
                               "Disconnect", true, false },
            this);
    // Only confirming starts the disconnect, and nothing waits for it; the form follows when
    // isConnected changes.
    connect(m_disconnectAlert, &ConfirmAlert::confirmed, this, [this] {
        auto disconnecting = m_services.oauth.disconnect();
        Q_UNUSED(disconnecting);
    });
    m_disconnectAlert->present();
}

void PersonasTab::closeForTermination()
{
    // Both pointers are null until something has been presented, and again once it has been
    // deleted.
    if (m_editor)
        m_editor->dismiss();
    if (m_deleteAlert)
        m_deleteAlert->dismiss();
}

} // namespace tessivar
