// The one error type of speech synthesis: a kind and a text, described in one
// of four fixed forms. Failures of the platform reach callers unchanged.
#pragma once

#include <stdexcept>
#include <string>

namespace orvanta {

class TTSError : public std::runtime_error {
public:
    enum class Kind { downloadFailed, corruptedModel, modelNotFound, processingFailed };

    TTSError(Kind kind, std::string payload);

    static TTSError downloadFailed(std::string payload) { return { Kind::downloadFailed, std::move(payload) }; }
    static TTSError corruptedModel(std::string payload) { return { Kind::corruptedModel, std::move(payload) }; }
    static TTSError modelNotFound(std::string payload) { return { Kind::modelNotFound, std::move(payload) }; }
    static TTSError processingFailed(std::string payload) { return { Kind::processingFailed, std::move(payload) }; }

    Kind kind() const { return m_kind; }
    const std::string& payload() const { return m_payload; }

private:
    Kind m_kind;
    std::string m_payload;
};

} // namespace orvanta
