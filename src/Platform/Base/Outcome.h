// The answer of a call that either does its work or says why it could not:
// nothing on success, the error that names the reason on failure. It tests as
// a bool, true when the call worked, so a caller that only asks whether it
// worked reads it as it would read a bool.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

template <typename Error> class Outcome {
public:
    // Success.
    Outcome() = default;
    // Failure, for the reason the error gives.
    Outcome(Error error)
        : m_error(std::move(error))
    {
    }

    explicit operator bool() const noexcept { return !m_error.has_value(); }

    // The error of a failed call; none after a success.
    const std::optional<Error>& error() const noexcept { return m_error; }
    // The error's sentence, empty after a success.
    std::string reason() const { return m_error ? std::string(m_error->what()) : std::string(); }

private:
    std::optional<Error> m_error;
};

} // namespace platform
