// The Personas page of the settings window: its header, then the grouped form
// of the provider section (with the OpenRouter block), the personas switch
// and, while personas are on and usable, the app-specific section, the
// default-persona list and "Add custom persona". The tab owns the persona
// sheets and the delete and disconnect alerts. Each time it is shown it
// re-checks the OpenRouter connection (refreshing a stale catalogue when
// connected) and the on-device model; a finished login refreshes the
// catalogue; the application's will-terminate announcement closes its sheets
// and delete alert. Settings and personas live in the application state, the
// login and catalogue in their shared services.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef Q_MOC_RUN
#include "TessivarCore/Published.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterOAuthManager.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/DeferredCall.h"
#include "TessivarUI/Personas/PersonaEditorModel.h"
#include "TessivarUI/Personas/PersonasAvailability.h"
#include "TessivarUI/Settings/SettingsTabPage.h"

#include <QCoroTask>
#endif

namespace tessivar {

class AIProviderSection;
class ConfirmAlert;
class EnablePersonasSection;
class FormSection;
class OpenRouterConnectionBlock;
class PersonaEditorSheet;
class PersonaListSection;
class SecondaryButton;

class PersonasTab : public SettingsTabPage {
    Q_OBJECT
public:
    // What the tab uses besides the application state.
    struct Services {
        OpenRouterOAuthManager& oauth;
        OpenRouterModelCache& modelCache;
        // Whether the on-device model server answers with a model.
        std::function<QCoro::Task<bool>()> isOnDeviceModelReady;
        std::function<void(const std::string& url)> openURL;
        std::function<void()> openOnDeviceSettings;
        // The identifier of a new persona; a fresh UUID when none is given.
        std::function<std::string()> makePersonaId = nullptr;

        // The shared login, catalogue and model server, and the desktop's browser and settings.
        static Services shared();
    };

    // Views of the tab that are built elsewhere, each asked for once; none leaves the place empty.
    struct Places {
        // Between the personas switch and the default-persona list.
        std::function<QWidget*(PersonasTab& tab)> appSpecificSection;
        // Under "Connected to OpenRouter": the model picker, which opens the model browser.
        std::function<QWidget*(PersonasTab& tab)> modelPicker;
    };

    explicit PersonasTab(AppState& appState, QWidget* parent = nullptr);
    PersonasTab(AppState& appState, Services services, Places places, QWidget* parent = nullptr);
    ~PersonasTab() override;

    // The settings window's way to make the tab.
    static QWidget* make(AppState& appState, Places places = {});

    AppState& appState() const { return m_appState; }
    // For the views built elsewhere: the catalogue the model picker shows.
    OpenRouterModelCache& modelCache() const { return m_services.modelCache; }
    OpenRouterOAuthManager& oauthManager() const { return m_services.oauth; }
    bool isPersonasAvailable() const;
    PersonasAvailabilityInputs availabilityInputs() const;

    // What the sections ask of the tab.
    void presentCreatePersona();
    void presentEditPersona(const Persona& persona);
    void requestDeletePersona(const Persona& persona);
    void requestDisconnect();

    // The appearance routine that each showing runs.
    QCoro::Task<void> appear();

    // The parts a test or the gallery looks at.
    AIProviderSection* providerSection() const { return m_provider; }
    OpenRouterConnectionBlock* connectionBlock() const { return m_connection; }
    EnablePersonasSection* enableSection() const { return m_enable; }
    PersonaListSection* personaList() const { return m_list; }
    SecondaryButton* addPersonaButton() const { return m_addPersona; }
    bool showsPersonaSections() const;
    PersonaEditorSheet* editorSheet() const { return m_editor; }
    ConfirmAlert* deletePersonaAlert() const { return m_deleteAlert; }
    ConfirmAlert* disconnectAlert() const { return m_disconnectAlert; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    FormSection* section(std::string_view title, QWidget* content);
    void observe();
    void refresh();
    void presentEditor(PersonaEditorModel model);
    void closeForTermination();
    void deletePersona(const Persona& persona, bool dontAskAgain);

    AppState& m_appState;
    Services m_services;
    Places m_places;
    bool m_onDeviceModelReady = false;
    std::optional<Persona> m_personaToDelete;
    bool m_dontAskPersonaDeleteAgain = false;

    AIProviderSection* m_provider = nullptr;
    OpenRouterConnectionBlock* m_connection = nullptr;
    EnablePersonasSection* m_enable = nullptr;
    PersonaListSection* m_list = nullptr;
    SecondaryButton* m_addPersona = nullptr;
    std::vector<FormSection*> m_personaSections;
    QPointer<PersonaEditorSheet> m_editor;
    QPointer<ConfirmAlert> m_deleteAlert;
    QPointer<ConfirmAlert> m_disconnectAlert;

    DeferredCall m_refresh { this, [this] { refresh(); } };
    std::vector<Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
