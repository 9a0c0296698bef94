/*
 * Gives each recogniser error its English description. Only processingFailed puts the caller's
 * message into that text; the other kinds have a fixed sentence, and the message is passed on
 * beside it.
 */
#include "Orvanta/Recognition/ASRError.h"

namespace orvanta {
namespace {

std::string describe(ASRError::Kind kind, const std::string& message)
{
    switch (kind) {
    case ASRError::Kind::processingFailed: return "ASR processing failed: " + message;
    case ASRError::Kind::notInitialized: return "AsrManager not initialized. Call initialize() first.";
    case ASRError::Kind::invalidAudioData:
        return "Invalid audio data provided. Must be at least 1 second of 16kHz audio.";
    case ASRError::Kind::modelLoadFailed: return "Failed to load Parakeet CoreML models.";
    case ASRError::Kind::modelCompilationFailed: return "CoreML model compilation failed after recovery attempts.";
    }
    // Reached only for a value outside the listed kinds.
    return "ASR processing failed: " + message;
}

} // namespace

ASRError::ASRError(Kind kind, std::string message)
    : KindedError(kind, describe(kind, message), message)
{
}

} // namespace orvanta
