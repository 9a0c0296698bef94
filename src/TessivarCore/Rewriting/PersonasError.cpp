/*
 * Turns a failure kind into two English texts: the description, composed once at construction, and
 * the suggestion, picked anew on each call.
 */
#include "TessivarCore/Rewriting/PersonasError.h"

namespace tessivar {
namespace {

std::string describe(PersonasError::Kind kind, const std::string& message)
{
    switch (kind) {
    case PersonasError::Kind::inferenceFailed: return "Persona processing failed: " + message;
    case PersonasError::Kind::requiresMacOS26: return "Personas require macOS 26 or later.";
    case PersonasError::Kind::appleIntelligenceUnavailable:
        return "Apple Intelligence is not available on this system.";
    case PersonasError::Kind::inferenceTimeout: return "Persona processing timed out.";
    }
    // Reached only by a value outside the enum. With no default label, a compiler can warn when a
    // new kind has no sentence.
    return {};
}

} // namespace

// The bare message is handed on beside the finished sentence because operator== compares kind and
// message.
PersonasError::PersonasError(Kind kind, std::string message)
    : KindedError(kind, describe(kind, message), message)
{
}

std::string PersonasError::recoverySuggestion() const
{
    switch (kind()) {
    case Kind::requiresMacOS26: return "Update to macOS 26 to use AI-powered personas.";
    case Kind::appleIntelligenceUnavailable: return "Enable Apple Intelligence in System Settings or upgrade your Mac.";
    case Kind::inferenceFailed:
    case Kind::inferenceTimeout: return "The original transcription will be used.";
    }
    return {};
}

} // namespace tessivar
