// The one error type of speech synthesis: a kind and a text, described in one
// of four fixed forms. Failures of the platform reach callers unchanged.
#pragma once

#include <string>

#include "Platform/Base/KindedError.h"

namespace orvanta {

enum class TTSErrorKind { downloadFailed, corruptedModel, modelNotFound, processingFailed };

class TTSError : public platform::KindedError<TTSErrorKind> {
public:
    TTSError(Kind kind, std::string payload);

    static TTSError downloadFailed(std::string payload) { return { Kind::downloadFailed, std::move(payload) }; }
    static TTSError corruptedModel(std::string payload) { return { Kind::corruptedModel, std::move(payload) }; }
    static TTSError modelNotFound(std::string payload) { return { Kind::modelNotFound, std::move(payload) }; }
    static TTSError processingFailed(std::string payload) { return { Kind::processingFailed, std::move(payload) }; }

    const std::string& payload() const { return message(); }
};

} // namespace orvanta
