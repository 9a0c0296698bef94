/*
 * Builds the readable text from kind and payload, then hands the base class both that text and the
 * bare payload. The return after the switch serves only values outside the four kinds.
 */
#include "Orvanta/Synthesis/TTSError.h"

namespace orvanta {
namespace {

std::string describe(TTSError::Kind kind, const std::string& payload)
{
    switch (kind) {
    case TTSError::Kind::downloadFailed: return "Download failed: " + payload;
    case TTSError::Kind::corruptedModel: return "Model " + payload + " is corrupted";
    case TTSError::Kind::modelNotFound: return "Model " + payload + " not found";
    case TTSError::Kind::processingFailed: return "Processing failed: " + payload;
    }
    return "Processing failed: " + payload;
}

} // namespace

TTSError::TTSError(Kind kind, std::string payload)
    : KindedError(kind, describe(kind, payload), payload)
{
}

} // namespace orvanta
