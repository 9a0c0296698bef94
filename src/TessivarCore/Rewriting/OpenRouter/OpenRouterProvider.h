// Rewrites text through the OpenRouter chat-completion service: takes the
// user's API key from the keychain store, settles which model to ask (a free
// fallback when the chosen one is not in the catalogue, which the user is
// told of) and hands the request to the HTTP service, whose answer it returns
// unchanged. Main thread; the keyring and the network are only awaited.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "TessivarCore/Rewriting/AIProviderProtocol.h"

namespace tessivar {

class KeychainServiceProtocol;
class OpenRouterModelCache;
class OpenRouterNetworkService;

class OpenRouterProvider final : public AIProviderProtocol {
public:
    static constexpr std::string_view defaultFreeModel = "meta-llama/llama-3.2-3b-instruct:free";
    // Why there is no rewrite while the key is out of reach.
    static constexpr std::string_view keyringUnavailableReason
        = "The keyring is locked or unavailable, so Tessivar cannot read your OpenRouter key. "
          "Unlock the keyring and try again.";
    static constexpr std::array<std::string_view, 5> fallbackModels {
        "meta-llama/llama-3.2-3b-instruct:free",
        "meta-llama/llama-3.3-8b-instruct:free",
        "google/gemma-2-9b-it:free",
        "qwen/qwen-2.5-7b-instruct:free",
        "mistralai/mistral-7b-instruct:free",
    };

    // A sentence for the user, on the main thread.
    using Notice = std::function<void(std::string message)>;

    // The keychain and the catalogue must outlive the provider. The notice
    // hears when a requested model is replaced by a fallback.
    OpenRouterProvider(KeychainServiceProtocol& keychain, OpenRouterModelCache& catalogue,
        std::shared_ptr<OpenRouterNetworkService> network, Notice notice = nullptr);
    ~OpenRouterProvider() override;

    std::string providerId() const override { return "openrouter"; }
    std::string displayName() const override { return "OpenRouter"; }
    // Available with a key; not configured without one; unavailable while
    // the keyring cannot be asked.
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<AIProviderStatus> getStatus() override;
    QCoro::Task<std::string> rewriteText(
        std::string text, std::string instruction, std::optional<std::string> modelId) override;

    // The model to ask for the requested one; refreshes a stale catalogue
    // once when the requested model is not in it.
    QCoro::Task<std::string> resolveModelId(std::optional<std::string> requested);

private:
    std::string fallbackModel() const;

    KeychainServiceProtocol& m_keychain;
    OpenRouterModelCache& m_catalogue;
    std::shared_ptr<OpenRouterNetworkService> m_network;
    Notice m_notice;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
