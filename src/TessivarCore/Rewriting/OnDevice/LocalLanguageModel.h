// The on-device language model: a model server on this machine that speaks
// the OpenAI chat protocol (Ollama, the llama.cpp server and the like), at
// http://127.0.0.1:11434/v1 or the address in TESSIVAR_LOCAL_MODEL_URL. Only
// loopback addresses are used, and never through a proxy: the user's words
// stay on the machine. The model is TESSIVAR_LOCAL_MODEL when set, else the
// first one the server lists. No server: not enabled; no model: not ready.
//
// Calls are awaited on the main thread; the exchanges run on a thread of
// their own.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include "Platform/Base/URLSession.h"

namespace tessivar {

class LocalLanguageModel {
public:
    static constexpr std::string_view defaultBaseURL = "http://127.0.0.1:11434/v1";
    static constexpr const char* urlVariable = "TESSIVAR_LOCAL_MODEL_URL";
    static constexpr const char* modelVariable = "TESSIVAR_LOCAL_MODEL";
    // The server lists its models at once; an answer takes as long as the
    // model needs to write it, and the server is silent meanwhile.
    static constexpr std::chrono::milliseconds listingTimeout = std::chrono::seconds(5);
    static constexpr std::chrono::milliseconds answerTimeout = std::chrono::seconds(120);

    enum class Availability { available, noServer, noModel, refusedAddress, failed };

    struct Status {
        Availability availability = Availability::noServer;
        std::optional<std::string> model; // when available
        std::string reason; // when not, for the log
    };

    // The server and model of the environment.
    static LocalLanguageModel fromEnvironment();
    LocalLanguageModel(std::string baseURL, std::optional<std::string> model);

    QCoro::Task<Status> status() const;
    // The model's answer to one user message, as it wrote it. Throws
    // AIProviderError when the model is not there, the server refuses, or the
    // answer is empty or cut off at its token limit; a transport failure
    // passes through as the session threw it.
    QCoro::Task<std::string> respond(std::string prompt) const;

private:
    std::string m_baseURL;
    std::optional<std::string> m_model;
    std::shared_ptr<platform::URLSession> m_session;
};

} // namespace tessivar
