// The OpenRouter part of the provider section: connected, with "Disconnect"
// and the model picker, or not, with the button that starts the browser
// login ("Connecting..." and disabled while it runs), the last login error in
// the service's own words, and a link to create an account. A keyring that
// could not be asked is named in both forms. It only reads the login
// manager's published values and calls it.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#ifndef Q_MOC_RUN
#include "TessivarCore/Published.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterOAuthManager.h"
#include "TessivarUI/Components/DeferredCall.h"
#endif

namespace tessivar {

class PrimaryButton;
class SecondaryButton;
class Spinner;
class SymbolText;

class OpenRouterConnectionBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr std::string_view signUpURL = "https://openrouter.ai";

    struct Actions {
        std::function<void(const std::string& url)> openURL;
        std::function<void()> requestDisconnect; // the tab asks first
    };

    // modelPicker: shown under the connected row; none leaves the place empty.
    OpenRouterConnectionBlock(
        OpenRouterOAuthManager& oauth, Actions actions, QWidget* modelPicker, QWidget* parent = nullptr);

    bool showsConnectedForm() const;
    SecondaryButton* disconnectButton() const { return m_disconnect; }
    PrimaryButton* connectButton() const { return m_connect; }
    Spinner* connectingSpinner() const { return m_spinner; }
    SymbolText* errorLine() const { return m_error; }
    SymbolText* keyringLine() const { return m_keyring; }
    QWidget* modelPicker() const { return m_modelPicker; }

private:
    QWidget* buildConnectedForm();
    QWidget* buildDisconnectedForm();
    void refresh();

    OpenRouterOAuthManager& m_oauth;
    Actions m_actions;
    QWidget* m_modelPicker;
    QWidget* m_connected = nullptr;
    QWidget* m_disconnected = nullptr;
    SecondaryButton* m_disconnect = nullptr;
    PrimaryButton* m_connect = nullptr;
    Spinner* m_spinner = nullptr;
    SymbolText* m_error = nullptr;
    SymbolText* m_keyring = nullptr;
    DeferredCall m_refresh { this, [this] { refresh(); } };
    std::vector<Subscription> m_subscriptions;
};

// What the block says of a keyring that could not be asked.
std::string keyringProblemText(const std::string& reason);

} // namespace tessivar
