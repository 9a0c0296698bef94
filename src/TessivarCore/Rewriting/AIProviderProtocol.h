// The contract of a rewrite provider: who it is, whether it can be asked now,
// and the rewrite of a text by an instruction. Providers live on the main
// thread and never block it: their work is awaited.
#pragma once

#include <optional>
#include <string>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include "TessivarCore/Rewriting/AIProviderStatus.h"

namespace tessivar {

class AIProviderProtocol {
public:
    virtual ~AIProviderProtocol() = default;

    virtual std::string providerId() const = 0;
    virtual std::string displayName() const = 0;
    virtual QCoro::Task<bool> isAvailable() = 0;
    virtual QCoro::Task<AIProviderStatus> getStatus() = 0;
    // Throws AIProviderError, or the transport's own error, when no rewrite came.
    virtual QCoro::Task<std::string> rewriteText(
        std::string text, std::string instruction, std::optional<std::string> modelId)
        = 0;
};

} // namespace tessivar
