// A rewrite provider that answers what the test sets and records what it was
// asked, for tests of the personas engine's choices and fallbacks.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "TessivarCore/Rewriting/AIProviderProtocol.h"

namespace testing_support {

class FakeRewriteProvider final : public tessivar::AIProviderProtocol {
public:
    struct Request {
        std::string text, instruction;
        std::optional<std::string> modelId;
    };

    explicit FakeRewriteProvider(std::string identifier = "fake")
        : m_identifier(std::move(identifier))
    {
    }

    tessivar::AIProviderStatus status = tessivar::AIProviderStatus::available();
    std::string answer = "rewritten";
    std::exception_ptr failure; // thrown instead of answering, when set
    std::vector<Request> requests;

    std::string providerId() const override { return m_identifier; }
    std::string displayName() const override { return m_identifier; }
    QCoro::Task<bool> isAvailable() override { co_return status.isAvailable(); }
    QCoro::Task<tessivar::AIProviderStatus> getStatus() override { co_return status; }
    QCoro::Task<std::string> rewriteText(
        std::string text, std::string instruction, std::optional<std::string> modelId) override
    {
        requests.push_back({ std::move(text), std::move(instruction), std::move(modelId) });
        if (failure)
            std::rethrow_exception(failure);
        std::string copy = answer; // a member named in co_return would be moved from
        co_return copy;
    }

private:
    std::string m_identifier;
};

} // namespace testing_support
