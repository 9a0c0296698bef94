/*
 * Turns each keyring operation into a job on the worker and awaits its future, so callers get
 * plain values where store or read threw. hasAPIKey asks getAPIKey, which asks lookUpAPIKey, so
 * all three share one read job, while saving and deleting submit their own. Jobs run in submission
 * order, so a read submitted after a save sees its effect.
 */
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"

#include <QCoroFuture>

#include "Platform/Desktop/SecretServiceKeychain.h"
#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace {

const platform::Logger logger = coreLogger("KeychainService", "[KeychainService] ");

} // namespace

KeychainService::KeychainService(std::shared_ptr<platform::Keychain> keychain)
    : m_keychain(std::move(keychain))
{
}

KeychainService& KeychainService::shared()
{
    static KeychainService service(std::make_shared<platform::SecretServiceKeychain>());
    return service;
}

QCoro::Task<bool> KeychainService::saveAPIKey(std::string key, std::string providerId)
{
    // The job owns copies of the key and identifier and shares the keychain, so it depends on no
    // caller's variable while it waits its turn.
    auto saving = m_worker.submit([keychain = m_keychain, key = std::move(key), providerId]() {
        try {
            keychain->store(serviceName, account(providerId), key);
            logger.info("API key saved for " + providerId);
            return true;
        } catch (const std::exception& error) {
            logger.info("Failed to save API key for " + providerId + ": " + error.what());
            return false;
        }
    });
    auto result = co_await saving;
    co_return result;
}

// Drops keyringProblem, so an unreadable keyring and a missing key both give an empty result;
// lookUpAPIKey keeps them apart.
QCoro::Task<std::optional<std::string>> KeychainService::getAPIKey(std::string providerId)
{
    auto looking = lookUpAPIKey(std::move(providerId));
    const auto lookup = co_await looking;
    co_return lookup.key;
}

QCoro::Task<APIKeyLookup> KeychainService::lookUpAPIKey(std::string providerId)
{
    auto reading = m_worker.submit([keychain = m_keychain, providerId]() -> APIKeyLookup {
        try {
            return { keychain->read(serviceName, account(providerId)), std::nullopt };
        } catch (const std::exception& error) {
            // Only an exception fills keyringProblem; an empty answer from read passes through as
            // no key and no problem.
            return { std::nullopt, error.what() };
        }
    });
    auto result = co_await reading;
    co_return result;
}

QCoro::Task<void> KeychainService::deleteAPIKey(std::string providerId)
{
    // A failed delete, no key to delete included, stays silent.
    auto deleting = m_worker.submit([keychain = m_keychain, providerId]() {
        if (keychain->remove(serviceName, account(providerId)))
            logger.info("API key deleted for " + providerId);
    });
    co_await deleting;
}

QCoro::Task<bool> KeychainService::hasAPIKey(std::string providerId)
{
    auto reading = getAPIKey(std::move(providerId));
    const auto key = co_await reading;
    // Also false when the keyring could not be read, so false does not prove that no key is
    // stored.
    co_return key.has_value();
}

} // namespace tessivar
