/*
 * Builds the error's description from its kind, adding the message for two of the four kinds, and
 * hands kind, description and bare message to the base class.
 */
#include "Orvanta/Diarization/OfflineDiarizationError.h"

namespace orvanta {
namespace {

std::string describe(OfflineDiarizationError::Kind kind, const std::string& message)
{
    using Kind = OfflineDiarizationError::Kind;
    switch (kind) {
    case Kind::noSpeechDetected: return "No speech detected in audio";
    case Kind::processingFailed: return "Processing failed: " + message;
    case Kind::invalidConfiguration: return "Invalid configuration: " + message;
    case Kind::cancelled: return "Diarization was cancelled";
    }
    // Reached only by a Kind value outside the enumerators; the switch has no default.
    return "Processing failed: " + message;
}

} // namespace

OfflineDiarizationError::OfflineDiarizationError(Kind kind, std::string message)
    : KindedError(kind, describe(kind, message), message)
{
}

} // namespace orvanta
