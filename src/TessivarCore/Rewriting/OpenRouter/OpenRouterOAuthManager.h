// Connects the user's OpenRouter account: an authorization-code login with
// PKCE (S256) that opens the service's page in the browser, takes the code
// on the local callback server, exchanges it for an API key and stores the
// key in the keychain as "openrouter". It also says whether a key is stored
// ("connected") and removes it on request. The settings observe its three
// published values and its two signals. Main thread.
//
// The login code and the key are never logged. A key is stored only for the
// attempt in progress: one that was cancelled or replaced stores nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif
#include <QObject>

#include "TessivarCore/Published.h"

namespace tessivar {

class KeychainServiceProtocol;
class LocalCallbackServer;
class OpenRouterNetworkService;

class OpenRouterOAuthManager : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        KeychainServiceProtocol* keychain = nullptr;
        std::shared_ptr<OpenRouterNetworkService> network;
        std::function<bool(const std::string& url)> openBrowser;
        // Bytes of a secure random source; nothing when it fails.
        std::function<std::optional<std::string>(std::size_t count)> randomBytes;
        std::uint16_t callbackPort = 3000; // 0: any free port

        // The shared keychain, the OpenRouter service of the environment, the
        // default browser and the kernel's random source.
        static Dependencies real();
    };

    static constexpr std::string_view providerId = "openrouter";
    static constexpr std::size_t verifierBytes = 32;

    explicit OpenRouterOAuthManager(Dependencies dependencies);
    ~OpenRouterOAuthManager() override;

    static OpenRouterOAuthManager& shared();

    Published<bool> isAuthenticating { false };
    Published<std::optional<std::string>> authError;
    Published<bool> isConnected { false }; // a key for "openrouter" is in the keychain
    // Why the keyring could not be asked at the last check or disconnection;
    // isConnected then keeps what it said before.
    Published<std::optional<std::string>> keyringProblem;

    QCoro::Task<void> checkConnectionStatus();
    // Starts a login; a failure to start shows in authError at once.
    void startAuthentication();
    // Removes the key; isConnected then says what the keychain still holds.
    // A keyring that cannot be asked leaves isConnected as it was.
    QCoro::Task<void> disconnect();
    void cancelAuthentication();

    // The browser address of a login with this challenge and callback port;
    // nothing when the service's address may not be used.
    static std::optional<std::string> authorizationURL(const std::string& challenge, std::uint16_t port);
    // base64url without padding of 32 random bytes: 43 characters. Nothing
    // when the random source fails.
    static std::optional<std::string> makeCodeVerifier(
        const std::function<std::optional<std::string>(std::size_t)>& randomBytes);
    // base64url without padding of the verifier's SHA-256.
    static std::string codeChallenge(const std::string& verifier);

signals:
    void openRouterAuthenticationCompleted();
    void openRouterDisconnected();

private:
    QCoro::Task<void> handleAuthorizationCode(std::string code, std::uint64_t attempt);
    void endAttempt(std::optional<std::string> error);
    QCoro::Task<std::optional<bool>> keyIsStored();
    void stopServer();

    Dependencies m_dependencies;
    std::optional<std::string> m_codeVerifier;
    std::unique_ptr<LocalCallbackServer> m_callbackServer;
    std::uint64_t m_attempt = 0; // counts attempts started and abandoned
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
