#include "Platform/Desktop/SecretServiceKeychain.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include <libsecret/secret.h>

#include "Platform/Desktop/DesktopError.h"

namespace platform {
namespace {

// Items are told apart by these two attributes alone.
const SecretSchema* itemSchema()
{
    static const SecretSchema schema = {
        "com.tessivar.Tessivar.Secret",
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPointer = std::unique_ptr<GError, ErrorDeleter>;

// One thread for every keyring call's time limit: it sleeps until the
// nearest limit and cancels the calls whose limit has passed.
class Watchdog {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    static Watchdog& shared()
    {
        static Watchdog watchdog;
        return watchdog;
    }

    void watch(GCancellable* cancellable, Deadline deadline)
    {
        {
            std::lock_guard lock(m_mutex);
            m_calls.emplace(cancellable, deadline);
            ++m_changes;
        }
        m_wake.notify_one();
    }

    void forget(GCancellable* cancellable)
    {
        std::lock_guard lock(m_mutex);
        m_calls.erase(cancellable);
    }

private:
    Watchdog()
        : m_thread([this](std::stop_token stop) { run(stop); })
    {
    }

    void run(std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        while (!stop.stop_requested()) {
            // Woken early by a new call, whose limit may be the nearest now.
            const auto seen = m_changes;
            const auto changed = [this, seen] { return m_changes != seen; };
            if (m_calls.empty())
                m_wake.wait(lock, stop, changed);
            else
                m_wake.wait_until(lock, stop, nearestDeadline(), changed);
            cancelOverdueCalls();
        }
    }

    // Of a watch list that is not empty.
    Deadline nearestDeadline() const
    {
        auto nearest = m_calls.begin()->second;
        for (const auto& [cancellable, deadline] : m_calls)
            nearest = std::min(nearest, deadline);
        return nearest;
    }

    // With the mutex held, so no call forgets its cancellable meanwhile.
    void cancelOverdueCalls()
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto call = m_calls.begin(); call != m_calls.end();) {
            if (call->second > now) {
                ++call;
                continue;
            }
            g_cancellable_cancel(call->first);
            call = m_calls.erase(call);
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::map<GCancellable*, Deadline> m_calls;
    std::uint64_t m_changes = 0;
    std::jthread m_thread; // last: it uses the members above
};

// Cancels one keyring call when it has not returned within the limit.
class TimeLimit {
public:
    explicit TimeLimit(std::chrono::milliseconds limit)
        : m_cancellable(g_cancellable_new())
    {
        Watchdog::shared().watch(m_cancellable, std::chrono::steady_clock::now() + limit);
    }
    ~TimeLimit()
    {
        Watchdog::shared().forget(m_cancellable);
        g_object_unref(m_cancellable);
    }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }

private:
    GCancellable* m_cancellable;
};

// A failed call without an error of its own says nothing more.
[[noreturn]] void throwUnavailable(const ErrorPointer& error)
{
    const bool timedOut = error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
    throw DesktopError(DesktopError::Kind::noKeyring,
        timedOut
            ? std::string("The keyring did not answer in time")
            : std::string("The keyring is unavailable: ") + (error ? error->message : "the secret was not stored"));
}

// Whether an item of the service and account is in a locked collection. A
// look-up skips those (after an unlock prompt that nobody may have
// answered), so that a locked keyring would look like one without the key.
bool holdsLockedItem(const std::string& service, const std::string& account, GCancellable* cancellable)
{
    GError* raw = nullptr;
    SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &raw);
    ErrorPointer connectError(raw);
    if (!secrets)
        throwUnavailable(connectError);
    GHashTable* attributes
        = secret_attributes_build(itemSchema(), "service", service.c_str(), "account", account.c_str(), nullptr);
    raw = nullptr;
    GList* items = secret_service_search_sync(secrets, itemSchema(), attributes, SECRET_SEARCH_ALL, cancellable, &raw);
    ErrorPointer searchError(raw);
    bool locked = false;
    for (GList* item = items; item != nullptr; item = item->next)
        locked = locked || secret_item_get_locked(SECRET_ITEM(item->data));
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(secrets);
    if (searchError)
        throwUnavailable(searchError);
    return locked;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds timeLimit)
    : m_timeLimit(timeLimit)
{
}

void SecretServiceKeychain::store(std::string_view service, std::string_view account, std::string_view secret)
{
    const std::string serviceText(service), accountText(account), secretText(secret);
    const std::string label = "Tessivar: " + accountText;
    TimeLimit limit(m_timeLimit);
    GError* raw = nullptr;
    const gboolean stored
        = secret_password_store_sync(itemSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secretText.c_str(),
            limit.cancellable(), &raw, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    ErrorPointer error(raw);
    if (!stored || error)
        throwUnavailable(error);
}

std::optional<std::string> SecretServiceKeychain::read(std::string_view service, std::string_view account)
{
    const std::string serviceText(service), accountText(account);
    TimeLimit limit(m_timeLimit);
    GError* raw = nullptr;
    gchar* secret = secret_password_lookup_sync(itemSchema(), limit.cancellable(), &raw, "service", serviceText.c_str(),
        "account", accountText.c_str(), nullptr);
    ErrorPointer error(raw);
    if (error)
        throwUnavailable(error);
    if (!secret) {
        if (holdsLockedItem(serviceText, accountText, limit.cancellable()))
            throw DesktopError(DesktopError::Kind::noKeyring, "The keyring is locked");
        return std::nullopt;
    }
    std::string result(secret);
    secret_password_free(secret);
    return result;
}

Outcome<DesktopError> SecretServiceKeychain::remove(std::string_view service, std::string_view account)
{
    const std::string serviceText(service), accountText(account);
    TimeLimit limit(m_timeLimit);
    try {
        GError* raw = nullptr;
        const gboolean removed = secret_password_clear_sync(itemSchema(), limit.cancellable(), &raw, "service",
            serviceText.c_str(), "account", accountText.c_str(), nullptr);
        ErrorPointer error(raw);
        if (error)
            throwUnavailable(error);
        if (removed)
            return {};
        // A clear passes over items it cannot unlock, as a look-up does.
        if (holdsLockedItem(serviceText, accountText, limit.cancellable()))
            return DesktopError(DesktopError::Kind::noKeyring, "The keyring is locked");
        return DesktopError(DesktopError::Kind::noSecret, "The keyring holds no secret for " + accountText);
    } catch (const DesktopError& error) {
        return error;
    }
}

} // namespace platform
