// The engine coordinator's refusals to start a recording, each with its code in
// the coordinator's domain and a description fit for the interface.
#pragma once

#include <stdexcept>
#include <string>

namespace tessivar {

class EngineCoordinatorError : public std::runtime_error {
public:
    enum class Kind { recognizerNotInitialized = 1, modelsNotReady = 2 };
    static constexpr const char* domain = "EngineCoordinatorViewModel";

    EngineCoordinatorError(Kind kind, const std::string& description)
        : std::runtime_error(description)
        , m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    int code() const { return static_cast<int>(m_kind); }

private:
    Kind m_kind;
};

} // namespace tessivar
