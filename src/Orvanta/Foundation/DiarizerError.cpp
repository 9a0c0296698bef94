/*
 * Turns a kind into its fixed text and hands the base class the kind, that text and the raw
 * message; only processingFailed shows the message in its text.
 */
#include "Orvanta/Foundation/DiarizerError.h"

namespace orvanta {
namespace {

std::string describe(DiarizerError::Kind kind, const std::string& message)
{
    using Kind = DiarizerError::Kind;
    // There is no default label, so a compiler can warn about a new kind without a case; the
    // return after the switch serves only such values.
    switch (kind) {
    case Kind::processingFailed: return "Processing failed: " + message;
    case Kind::notInitialized: return "Diarization system not initialized. Call initialize() first.";
    case Kind::modelDownloadFailed: return "Failed to download required models.";
    case Kind::modelCompilationFailed: return "Failed to compile CoreML models.";
    case Kind::embeddingExtractionFailed: return "Failed to extract speaker embedding from audio.";
    case Kind::invalidAudioData: return "Invalid audio data provided.";
    case Kind::memoryAllocationFailed: return "Failed to allocate ANE-aligned memory.";
    case Kind::invalidArrayBounds: return "Array bounds exceeded for zero-copy view.";
    }
    return "Unknown diarization error.";
}

} // namespace

DiarizerError::DiarizerError(Kind kind, std::string message)
    : KindedError(kind, describe(kind, message), message)
{
}

} // namespace orvanta
