/*
 * Logs the user in through the browser and keeps the resulting API key in the keyring.
 * startAuthentication makes a secret verifier, starts a local server and opens the login page with
 * only the verifier's hash; the server then passes the code to handleAuthorizationCode, which
 * trades code and verifier for a key and saves it. Each login has a number in m_attempt, and a new
 * login or a cancel raises it, so late results of an older one are dropped. After each co_await
 * the alive flag is checked before any member is touched.
 */
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterOAuthManager.h"

#include <algorithm>

#include <QUrl>
#include <fmt/format.h>

#include "Platform/Base/Sha256.h"
#include "Platform/Desktop/Base64.h"
#include "Platform/Desktop/Browser.h"
#include "Platform/Desktop/SecureRandom.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OpenRouter/LocalCallbackServer.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"
#include "TessivarCore/Services/Diagnostics.h"

namespace tessivar {
namespace {

constexpr std::string_view category = "OpenRouterOAuth";
const std::string serverFailure = "Failed to start authentication server. Port 3000 may be in use.";
const std::string noRandomSource = "Failed to generate a secure login code. Please try again.";
const std::string keyringUnavailable = "Could not store the API key: the keyring is unavailable.";

const platform::Logger logger = coreLogger(category, "[OAuth] ");

// The URL variant of Base64, without padding: the bytes FB FF encode to "+/8=" and leave here as
// "-_8".
std::string base64URL(std::string_view bytes)
{
    std::string text = platform::encodeBase64(bytes);
    std::erase(text, '=');
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

// Two digits make one byte, so "4a6f" gives "Jo". A lone last digit is ignored, and a pair that
// does not start with a hex digit makes stoi throw.
std::string bytesOfHex(std::string_view hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

std::string withoutSecret(std::string text, const std::string& secret)
{
    // An empty secret would be found at every position, and the loop would never end.
    if (secret.empty())
        return text;
    for (auto found = text.find(secret); found != std::string::npos; found = text.find(secret, found))
        text.replace(found, secret.size(), "<private>");
    return text;
}

// Encodes all but letters, digits and "-._~", so the "://" of the callback address becomes
// "%3A%2F%2F" and cannot be taken for part of the outer address.
std::string queryValue(const std::string& value)
{
    return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

} // namespace

OpenRouterOAuthManager::Dependencies OpenRouterOAuthManager::Dependencies::real()
{
    Dependencies dependencies;
    dependencies.keychain = &KeychainService::shared();
    dependencies.network = std::make_shared<OpenRouterNetworkService>();
    dependencies.openBrowser = platform::openInBrowser;
    dependencies.randomBytes = platform::secureRandomBytes;
    return dependencies;
}

OpenRouterOAuthManager::OpenRouterOAuthManager(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    // The check starts running at once and carries on after its task object is dropped; the
    // constructor does not wait for the keyring.
    auto checking = checkConnectionStatus();
    Q_UNUSED(checking);
}

OpenRouterOAuthManager::~OpenRouterOAuthManager()
{
    *m_alive = false;
}

OpenRouterOAuthManager& OpenRouterOAuthManager::shared()
{
    static OpenRouterOAuthManager manager(Dependencies::real());
    return manager;
}

// Empty means unknown: the keyring had a problem, or the manager is gone. The result does not tell
// which, so callers must check their own alive flag before they use a member.
QCoro::Task<std::optional<bool>> OpenRouterOAuthManager::keyIsStored()
{
    const auto alive = m_alive;
    auto asking = m_dependencies.keychain->lookUpAPIKey(std::string(providerId));
    const auto lookup = co_await asking;
    if (!*alive)
        co_return std::nullopt;
    // Assigned on success too, which clears the problem of an earlier lookup.
    keyringProblem = lookup.keyringProblem;
    if (lookup.keyringProblem)
        co_return std::nullopt;
    co_return lookup.key.has_value();
}

QCoro::Task<void> OpenRouterOAuthManager::checkConnectionStatus()
{
    const auto alive = m_alive;
    auto asking = keyIsStored();
    const auto stored = co_await asking;
    // An unknown answer leaves isConnected as it was.
    if (*alive && stored)
        isConnected = *stored;
}

void OpenRouterOAuthManager::startAuthentication()
{
    isAuthenticating = true;
    authError = std::nullopt;
    // Raised before the old server stops, so that callbacks and exchanges of a login still under
    // way already count as outdated.
    const std::uint64_t attempt = ++m_attempt;
    stopServer();
    m_codeVerifier = makeCodeVerifier(m_dependencies.randomBytes);
    if (!m_codeVerifier) {
        logger.error("Failed to generate random bytes");
        endAttempt(noRandomSource);
        return;
    }
    m_callbackServer = std::make_unique<LocalCallbackServer>(m_dependencies.callbackPort);
    try {
        m_callbackServer->start(
            [this, attempt, alive = std::weak_ptr<bool>(m_alive)](std::string code) {
                if (alive.lock())
                    handleAuthorizationCode(std::move(code), attempt);
            },
            [this, attempt](std::string description) {
                // A late failure report from a replaced server must not end the login that took
                // its place.
                if (attempt != m_attempt)
                    return;
                logger.error("Failed to start callback server: " + description);
                endAttempt(serverFailure);
            });
    } catch (const std::exception& error) {
        logger.error(std::string("Failed to start callback server: ") + error.what());
        endAttempt(serverFailure);
        return;
    }
    // The page gets the challenge only. The verifier stays in memory until the exchange, where it
    // proves that both steps come from the same program.
    const auto url = authorizationURL(codeChallenge(*m_codeVerifier), m_callbackServer->port());
    if (!url) {
        endAttempt("Failed to build authorization URL");
        return;
    }
    logger.info("Opening browser for authentication: " + *url);
    m_dependencies.openBrowser(*url);
}

// Returns nothing if the endpoint setting is invalid, which the caller shows as an error instead
// of opening a browser.
std::optional<std::string> OpenRouterOAuthManager::authorizationURL(const std::string& challenge, std::uint16_t port)
{
    try {
        const auto endpoint = OpenRouterEndpoint::fromEnvironment();
        const std::string callback = fmt::format("http://{}:{}/callback", LocalCallbackServer::hostName, port);
        return fmt::format("{}?callback_url={}&code_challenge={}&code_challenge_method=S256",
            endpoint.authorizationPage(), queryValue(callback), queryValue(challenge));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<void> OpenRouterOAuthManager::handleAuthorizationCode(std::string code, std::uint64_t attempt)
{
    logger.info("Received authorization code");
    if (attempt != m_attempt)
        co_return;
    // One code is enough, so the server closes before the exchange begins. This call can come from
    // that server's own handler.
    stopServer();
    if (!m_codeVerifier) {
        logger.error("No code verifier stored");
        endAttempt("Authentication session expired. Please try again.");
        co_return;
    }
    // A copy, because a cancel or a new login resets m_codeVerifier while the exchange is waiting.
    const std::string verifier = *m_codeVerifier;
    const auto alive = m_alive;
    auto keychain = m_dependencies.keychain;
    logger.info("Exchanging code for API key");
    std::optional<std::string> key;
    std::string failure;
    try {
        auto exchanging = m_dependencies.network->exchangeCodeForKey(code, verifier);
        key = co_await exchanging;
    } catch (...) {
        // The service's message might quote what it was sent.
        failure = withoutSecret(withoutSecret(describeFailure(std::current_exception()), code), verifier);
    }
    // A login cancelled or replaced meanwhile keeps no key.
    if (!*alive || attempt != m_attempt)
        co_return;
    if (!key) {
        logger.error("Failed to exchange code: " + failure);
        endAttempt(failure);
        co_return;
    }
    // The keyring write is awaited as well, so the checks are repeated after it and success is
    // announced only once the key is stored.
    auto saving = keychain->saveAPIKey(std::move(*key), std::string(providerId));
    const bool saved = co_await saving;
    if (!*alive || attempt != m_attempt)
        co_return;
    if (!saved) {
        logger.error("Failed to store the API key");
        endAttempt(keyringUnavailable);
        co_return;
    }
    // The whole state is set before the signal goes out, so that its receivers already see a
    // finished login.
    m_codeVerifier = std::nullopt;
    isAuthenticating = false;
    isConnected = true;
    keyringProblem = std::nullopt;
    authError = std::nullopt;
    logger.info("Authentication completed successfully");
    emit openRouterAuthenticationCompleted();
}

QCoro::Task<void> OpenRouterOAuthManager::disconnect()
{
    // The flag and the keychain pointer are copied first, so nothing has to be read from the
    // manager until the flag has been checked.
    const auto alive = m_alive;
    auto keychain = m_dependencies.keychain;
    auto deleting = keychain->deleteAPIKey(std::string(providerId));
    co_await deleting;
    if (!*alive)
        co_return;
    auto asking = keyIsStored();
    const auto stored = co_await asking;
    if (!*alive)
        co_return;
    // The keyring is asked again instead of trusting the deletion. If it cannot answer, the
    // previous state stands: a manager that was connected stays connected.
    const bool stillThere = stored.value_or(isConnected.get());
    isConnected = stillThere;
    logger.info(stillThere ? "Failed to remove the key from the keyring" : "Disconnected from OpenRouter");
    emit openRouterDisconnected();
}

// Raising the number makes a waiting exchange discard its key when it resumes. isConnected is left
// alone, since a key from an earlier login may still be stored.
void OpenRouterOAuthManager::cancelAuthentication()
{
    ++m_attempt;
    stopServer();
    isAuthenticating = false;
    m_codeVerifier = std::nullopt;
    authError = std::nullopt;
    logger.info("Authentication cancelled");
}

// The common end of a failed login. The error is set before isAuthenticating falls, so whoever
// watches the flag finds the reason there.
void OpenRouterOAuthManager::endAttempt(std::optional<std::string> error)
{
    stopServer();
    m_codeVerifier = std::nullopt;
    authError = std::move(error);
    isAuthenticating = false;
}

void OpenRouterOAuthManager::stopServer()
{
    // Moving the pointer out first leaves the member empty, so a nested call during stop() finds
    // nothing to do.
    if (auto server = std::move(m_callbackServer)) {
        server->stop();
        // The server may be the one whose handler is running now.
        server.release()->deleteLater();
    }
}

std::optional<std::string> OpenRouterOAuthManager::makeCodeVerifier(
    const std::function<std::optional<std::string>(std::size_t)>& randomBytes)
{
    const auto bytes = randomBytes ? randomBytes(verifierBytes) : std::nullopt;
    // Too few bytes count as a failure, so a login does not go ahead with a shorter secret than
    // intended.
    if (!bytes || bytes->size() != verifierBytes)
        return std::nullopt;
    return base64URL(*bytes);
}

// Hashes the verifier's text, not the random bytes behind it, because that text is what the
// service receives and hashes to compare. The 64 hex digits become 32 bytes again and then 43
// characters.
std::string OpenRouterOAuthManager::codeChallenge(const std::string& verifier)
{
    return base64URL(bytesOfHex(platform::Sha256::of(verifier)));
}

} // namespace tessivar
