// The "AI Provider" section of the Personas tab: which engine rewrites the
// transcripts (the on-device model or OpenRouter), where the text goes, both
// providers' privacy terms on demand, and whether the on-device model is
// ready. For OpenRouter it holds the connection block it is given. Choosing
// an engine only stores it.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#ifndef Q_MOC_RUN
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Personas/PersonasAvailability.h"
#endif

namespace tessivar {

class DisclosureGroup;
class SecondaryButton;
class SymbolText;

class AIProviderSection : public QWidget {
    Q_OBJECT
public:
    static constexpr std::string_view privacyPolicyURL = "https://openrouter.ai/privacy";

    struct Actions {
        std::function<void(const std::string& url)> openURL;
        std::function<void()> openOnDeviceSettings;
    };

    AIProviderSection(AppState& appState, Actions actions, QWidget* connectionBlock, QWidget* parent = nullptr);

    void refresh(const PersonasAvailabilityInputs& inputs);

    SecondaryButton* onDeviceOption() const { return m_onDevice; }
    SecondaryButton* openRouterOption() const { return m_openRouter; }
    SymbolText* processingCaption() const { return m_caption; }
    DisclosureGroup* privacyDetails() const { return m_privacy; }
    SymbolText* onDeviceStatus() const { return m_onDeviceStatus; }
    SecondaryButton* openSettingsButton() const { return m_openSettings; }
    QWidget* connectionBlock() const { return m_connectionBlock; }

private:
    QWidget* buildPicker();
    QWidget* buildPrivacyDetails();
    QWidget* providerTerms(std::string_view name, std::string_view symbol, Tone tone, std::string_view terms);
    void choose(std::string_view providerId);
    static void markOption(SecondaryButton* option, bool marked);

    AppState& m_appState;
    Actions m_actions;
    SecondaryButton* m_onDevice = nullptr;
    SecondaryButton* m_openRouter = nullptr;
    SymbolText* m_caption = nullptr;
    DisclosureGroup* m_privacy = nullptr;
    SymbolText* m_onDeviceStatus = nullptr;
    SecondaryButton* m_openSettings = nullptr;
    QWidget* m_connectionBlock;
};

} // namespace tessivar
