/*
 * Runs the session's blocking call through runInBackground and brings its outcome, answer or
 * exception, back to the awaiting coroutine as a plain value.
 */
#include "TessivarCore/Rewriting/BackgroundExchange.h"

#include <exception>
#include <optional>

#include "TessivarCore/Services/Background.h"

namespace tessivar {
namespace {

struct Exchange {
    std::optional<platform::DataResult> result;
    std::exception_ptr failure;
};

} // namespace

QCoro::Task<platform::DataResult> sendInBackground(
    std::shared_ptr<platform::UrlSession> session, platform::UrlRequest request)
{
    auto sending = runInBackground([session = std::move(session), request = std::move(request)]() -> Exchange {
        try {
            return { session->data(request), nullptr };
        } catch (...) {
            return { std::nullopt, std::current_exception() };
        }
    });
    Exchange exchange = co_await sending;
    // Tested before result is touched: after a failure result is empty, and dereferencing it would
    // be undefined.
    if (exchange.failure)
        std::rethrow_exception(exchange.failure);
    co_return std::move(*exchange.result);
}

} // namespace tessivar
