// A keychain in memory whose keyring a test can make unreachable, for tests of
// what the rewriting does when keys cannot be read or kept.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/Keychain.h"

namespace testing_support {

// Keeps secrets in a map keyed by the pair of service and account, and consults a state the test
// sets before it lets a call through. Storing and reading report a refusal by throwing, while
// removing returns the error as its outcome. One mutex guards both the state and the map, so a
// test may change the state while another thread uses the keychain.
class FakeKeychain final : public platform::Keychain {
public:
    // With refusesChanges, reading still works but storing and removing are refused; unavailable
    // refuses reading too.
    enum class State { available, unavailable, refusesChanges };

    void setState(State state)
    {
        std::lock_guard lock(m_mutex);
        m_state = state;
    }
    // Ignores the state, so a test can check what is kept even while the keychain refuses access.
    // Returns a copy.
    std::map<std::pair<std::string, std::string>, std::string> items() const
    {
        std::lock_guard lock(m_mutex);
        return m_items;
    }

    void store(std::string_view service, std::string_view account, std::string_view secret) override
    {
        std::lock_guard lock(m_mutex);
        // Comes before the write, so a refused store leaves an earlier secret as it was.
        refuse(m_state != State::available);
        m_items[{ std::string(service), std::string(account) }] = std::string(secret);
    }
    std::optional<std::string> read(std::string_view service, std::string_view account) override
    {
        std::lock_guard lock(m_mutex);
        refuse(m_state == State::unavailable);
        const auto found = m_items.find({ std::string(service), std::string(account) });
        return found == m_items.end() ? std::nullopt : std::optional(found->second);
    }
    platform::Outcome<platform::DesktopError> remove(std::string_view service, std::string_view account) override
    {
        std::lock_guard lock(m_mutex);
        // Checked before the lookup: a locked keyring reports noKeyring even for an item it does
        // not hold.
        if (m_state != State::available)
            return unavailable();
        if (m_items.erase({ std::string(service), std::string(account) }) == 0)
            return platform::DesktopError(platform::DesktopError::Kind::noSecret, "The keyring holds no secret");
        return {};
    }

private:
    static platform::DesktopError unavailable()
    {
        return platform::DesktopError(platform::DesktopError::Kind::noKeyring, "The keyring is unavailable: locked");
    }
    static void refuse(bool refused)
    {
        if (refused)
            throw unavailable();
    }

    mutable std::mutex m_mutex;
    State m_state = State::available;
    std::map<std::pair<std::string, std::string>, std::string> m_items;
};

} // namespace testing_support
