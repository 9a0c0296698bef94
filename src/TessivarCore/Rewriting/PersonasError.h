// Why the personas engine handed back the raw transcript instead of a rewrite:
// kept in the engine's lastError for observers, with a sentence for people and
// a suggestion of what happens next.
#pragma once

#include <stdexcept>
#include <string>

namespace tessivar {

class PersonasError : public std::runtime_error {
public:
    enum class Kind { inferenceFailed, requiresMacOS26, appleIntelligenceUnavailable, inferenceTimeout };

    // The message is used by inferenceFailed only.
    explicit PersonasError(Kind kind, std::string message = {});

    Kind kind() const { return m_kind; }
    const std::string& message() const { return m_message; }
    std::string errorDescription() const { return what(); }
    std::string recoverySuggestion() const;

    bool operator==(const PersonasError& other) const { return m_kind == other.m_kind && m_message == other.m_message; }

private:
    Kind m_kind;
    std::string m_message;
};

} // namespace tessivar
