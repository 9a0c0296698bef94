// Why the personas engine handed back the raw transcript instead of a rewrite:
// kept in the engine's lastError for observers, with a sentence for people and
// a suggestion of what happens next.
#pragma once

#include <string>

#include "Platform/Base/KindedError.h"

namespace tessivar {

enum class PersonasErrorKind { inferenceFailed, requiresMacOS26, appleIntelligenceUnavailable, inferenceTimeout };

class PersonasError : public platform::KindedError<PersonasErrorKind> {
public:
    // The message is used by inferenceFailed only.
    explicit PersonasError(Kind kind, std::string message = {});

    std::string errorDescription() const { return what(); }
    std::string recoverySuggestion() const;

    bool operator==(const PersonasError& other) const { return kind() == other.kind() && message() == other.message(); }
};

} // namespace tessivar
