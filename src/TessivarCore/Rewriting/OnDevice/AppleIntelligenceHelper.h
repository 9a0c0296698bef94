// The on-device rewrite under the name the rest of the program knows it by:
// here the model is the local model server of LocalLanguageModel. The helper
// tells whether that model can answer, and rewrites a text with an
// instruction in one fresh exchange; its answer comes back as the model
// wrote it, and its failures pass through untranslated.
#pragma once

#include <string>
#include <string_view>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include "TessivarCore/Rewriting/AIProviderProtocol.h"

namespace tessivar {

enum class AppleIntelligenceStatus { available, notEnabled, deviceNotEligible, modelNotReady, unavailable };

struct AppleIntelligenceHelper {
    // The fixed part of every prompt, between the instruction and the text.
    static constexpr std::string_view promptInstructions
        = "\n\n<instructions>\nOutput ONLY the processed text itself, do not acknowledge the request, add quotation "
          "marks or anything else. Do not change the language or explain what you're doing\n</instructions>\n\nText "
          "to process:\n";

    static QCoro::Task<bool> isAvailable();
    // No server: notEnabled; no model: modelNotReady; a refused address or a
    // server that answers wrongly: unavailable.
    static QCoro::Task<AppleIntelligenceStatus> getStatus();
    static QCoro::Task<std::string> rewriteText(std::string text, std::string instruction);

    static std::string prompt(std::string_view text, std::string_view instruction);
};

// The on-device model as a rewrite provider ("apple-intelligence").
class AppleIntelligenceProvider final : public AIProviderProtocol {
public:
    std::string providerId() const override { return "apple-intelligence"; }
    std::string displayName() const override { return "Apple Intelligence"; }
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<AIProviderStatus> getStatus() override;
    // The model identifier is not used: the server's model is.
    QCoro::Task<std::string> rewriteText(
        std::string text, std::string instruction, std::optional<std::string> modelId) override;
};

} // namespace tessivar
