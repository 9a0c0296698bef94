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
    : std::runtime_error(describe(kind, payload))
    , m_kind(kind)
    , m_payload(std::move(payload))
{
}

} // namespace orvanta
