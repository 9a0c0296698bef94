/*
 * Checks how fetchHuggingFaceFile retries, sends its token, judges an answer and stops on
 * cancellation, and then the error type it throws. A test sets the answer for one path on the
 * loopback server, fetches it and looks at the error, the request count and the log. The fixture
 * records waits in sleeps instead of sitting through them, so back-off can be checked exactly. Two
 * tests replace utils to supply a sleep function of their own, after which their waits are no
 * longer recorded.
 */
#include "HubTestFixture.h"
#include "Orvanta/Hub/HuggingFaceDownloadError.h"
#include "Platform/Base/URLError.h"
#include "Support/LogRecorder.h"

namespace {

using orvanta::HuggingFaceDownloadError;
using testing_support::HubTest;
using testing_support::LogRecorder;
using Kind = HuggingFaceDownloadError::Kind;

class HubFetchTest : public HubTest {
protected:
    std::string fileURL() const { return server.baseURL() + "/file"; }

    // By default there is one attempt and no back-off, so a test of how an answer is judged sends
    // one request per call. Errors of another type pass through and fail the test.
    HuggingFaceDownloadError fetchFailure(int maxAttempts = 1, double minBackoff = 0)
    {
        try {
            utils.fetchHuggingFaceFile(fileURL(), "file", maxAttempts, minBackoff);
        } catch (const HuggingFaceDownloadError& error) {
            return error;
        }
        throw std::runtime_error("the fetch did not fail");
    }
};

TEST_F(HubFetchTest, RateLimitIsRetriedWithDoublingBackOff)
{
    // A 503 is treated as a rate limit just as a 429 is.
    server.answer("/file", { .status = 503, .body = "busy", .contentType = "text/plain" });
    LogRecorder log;
    const auto error = fetchFailure(3, 2.0);
    EXPECT_EQ(error.kind(), Kind::rateLimited);
    EXPECT_EQ(error.statusCode(), 503);
    EXPECT_STREQ(error.what(), "Hugging Face rate limit encountered: HTTP 503");
    // Three attempts leave two waits, the second twice the first. Nothing is waited for after the
    // last attempt, since no request would follow.
    EXPECT_EQ(sleeps, (std::vector<double> { 2.0, 4.0 }));
    EXPECT_EQ(server.exactRequestCount("/file"), 3u);
    EXPECT_TRUE(log.contains("Rate limit (HTTP 503) while downloading file. Set HF_TOKEN or "
                             "HUGGINGFACEHUB_API_TOKEN for higher limits. Retrying in 2.0s."));
    EXPECT_TRUE(log.contains("Retrying in 4.0s."));
}

TEST_F(HubFetchTest, TokenIsSentToTheHubOnlyAndSilencesTheHint)
{
    server.answer("/file", { .status = 429, .body = "slow down", .contentType = "text/plain" });
    environment.set("HUGGING_FACE_HUB_TOKEN", "");
    LogRecorder log;
    fetchFailure(2);
    // The empty token is sent as it is; the server trims the space after "Bearer".
    EXPECT_TRUE(server.requests().back().header("Authorization").value_or("").starts_with("Bearer"));
    // Once a token is set, the advice to set one is left out of the line.
    EXPECT_TRUE(log.contains("Rate limit (HTTP 429) while downloading file. Retrying in 0.0s."));

    // The same server under another name is not the hub the registry names.
    const std::string port = server.baseURL().substr(server.baseURL().rfind(':'));
    // Requests still go to the server's own address, but the registry now names localhost. The
    // host names differ although the same server answers, and that is enough to hold the token
    // back.
    environment.set("REGISTRY_URL", "http://localhost" + port);
    fetchFailure(1);
    EXPECT_FALSE(server.requests().back().header("Authorization").has_value());
}

TEST_F(HubFetchTest, OnlySuccessfulBodiesThatAreNotPagesAreReturned)
{
    // An empty body with status 200 is a valid result, not a failure.
    server.answer("/file", { .status = 200, .body = "", .contentType = "application/octet-stream" });
    EXPECT_EQ(utils.fetchHuggingFaceFile(fileURL(), "file", 1, 0), "");

    server.answer(
        "/file", { .status = 404, .body = R"({"error":"Entry not found"})", .contentType = "application/json" });
    EXPECT_EQ(fetchFailure().kind(), Kind::invalidResponse);
    EXPECT_EQ(fetchFailure().statusCode(), 404);
    server.answer("/file", { .status = 500, .body = "oops", .contentType = "text/plain" });
    EXPECT_EQ(fetchFailure().kind(), Kind::invalidResponse);

    // The content type is compared without regard to case and reported in small letters.
    server.answer("/file", { .status = 200, .body = "<p>hi</p>", .contentType = "TEXT/HTML" });
    auto page = fetchFailure();
    EXPECT_EQ(page.kind(), Kind::unexpectedContent);
    EXPECT_EQ(page.mimeType(), "text/html");
    EXPECT_EQ(page.snippet(), "<p>hi</p>");

    // A page is also recognised by its first characters, after leading white space and in any
    // case, even when the content type claims binary data.
    server.answer(
        "/file", { .status = 200, .body = "\n\n  <!DOCTYPE HTML><html>", .contentType = "application/octet-stream" });
    EXPECT_EQ(fetchFailure().mimeType(), "application/octet-stream");

    // The first two bytes are not valid UTF-8 and the page mark does not stand at the start, so
    // the body counts as data and comes back unchanged.
    const std::string binary = "\xff\xfe<!doctype html>";
    server.answer("/file", { .status = 200, .body = binary, .contentType = "application/octet-stream" });
    EXPECT_EQ(utils.fetchHuggingFaceFile(fileURL(), "file", 1, 0), binary);
}

TEST_F(HubFetchTest, SnippetIsEmptyWhenItsBytesAreNotText)
{
    // 255 bytes of text and then a character of two bytes that the cut at 256 splits.
    const std::string body = "<html>" + std::string(249, 'x') + "\xc3\xa9";
    server.answer("/file", { .status = 200, .body = body, .contentType = "text/html" });
    EXPECT_EQ(fetchFailure().snippet(), "");
    EXPECT_STREQ(HuggingFaceDownloadError::unexpectedContent(200, std::nullopt, "").what(),
        "Unexpected Hugging Face content (unknown MIME type): ");
}

TEST_F(HubFetchTest, SingleAttemptWaitsForNothingAndOtherErrorsAreNamed)
{
    server.staySilent("/file");
    LogRecorder log;
    // The back-off of 5 seconds is never used, because a single attempt has no retry to wait for.
    EXPECT_THROW(
        utils.fetchHuggingFaceFile(server.baseURL() + "/nothing-here", "file", 1, 5), HuggingFaceDownloadError);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_FALSE(log.contains("Retrying"));

    // This sleep returns at once, so the two attempts below run without a pause. A refused
    // connection ends as a URLError, not as a HuggingFaceDownloadError, which is kept for answers
    // that did arrive.
    utils = orvanta::DownloadUtils({ .session = std::make_shared<platform::URLSession>(),
        .loadModel = {},
        .sleep = [&](std::chrono::duration<double>, const std::stop_token&) {} });
    EXPECT_THROW(utils.fetchHuggingFaceFile("http://127.0.0.1:9/closed", "file", 2, 1), platform::URLError);
    EXPECT_TRUE(log.contains("Download attempt 1 for file failed: Could not connect to the server."));
}

TEST_F(HubFetchTest, CancellationDuringBackOffEndsTheFetchAtOnce)
{
    server.answer("/file", { .status = 503, .body = "busy", .contentType = "text/plain" });
    std::stop_source stop;
    // The stop is requested exactly when the first back-off begins. The real sleepFor then has to
    // notice it, or the test would wait for an hour. The function holds stop by reference, so this
    // utils must not be used after the test body ends.
    utils = orvanta::DownloadUtils({ .session = std::make_shared<platform::URLSession>(),
        .loadModel = {},
        .sleep = [&](std::chrono::duration<double> delay, const std::stop_token& token) {
            stop.request_stop();
            orvanta::DownloadUtils::sleepFor(delay, token);
        } });
    try {
        utils.fetchHuggingFaceFile(fileURL(), "file", 5, 3600, stop.get_token());
        ADD_FAILURE() << "the fetch did not fail";
    } catch (const platform::URLError& error) {
        EXPECT_EQ(error.kind(), platform::URLError::Kind::cancelled);
    }
    // Four more attempts were allowed, but cancellation during the wait means none of them is
    // made.
    EXPECT_EQ(server.exactRequestCount("/file"), 1u);
}

TEST_F(HubFetchTest, ArgumentsOutsideTheirLimitsAreRefused)
{
    // No attempts, a negative wait, a wait that is no number, and a wait that doubles beyond
    // reason: with 80 attempts the last one would be 1e9 * 2^78 seconds, about 3e32. All are
    // refused before the first request.
    for (auto [attempts, backoff] :
        std::vector<std::pair<int, double>> { { 0, 1 }, { 2, -1 }, { 2, NAN }, { 80, 1e9 } })
        EXPECT_THROW(utils.fetchHuggingFaceFile(fileURL(), "file", attempts, backoff), std::invalid_argument);
    EXPECT_EQ(server.exactRequestCount("/file"), 0u);
}

TEST(HuggingFaceDownloadError, KeepsItsKindStatusAndFixedSentence)
{
    struct Case {
        HuggingFaceDownloadError error;
        Kind kind;
        std::optional<int> statusCode;
        const char* description;
    };
    // The status is optional for an invalid response and does not change its sentence, so callers
    // have to read statusCode() to tell such errors apart.
    const Case cases[] = {
        { HuggingFaceDownloadError::rateLimited(429, "slow down"), Kind::rateLimited, 429,
            "Hugging Face rate limit encountered: slow down" },
        { HuggingFaceDownloadError::unexpectedContent(200, std::nullopt, "<html>"), Kind::unexpectedContent, 200,
            "Unexpected Hugging Face content (unknown MIME type): <html>" },
        { HuggingFaceDownloadError::invalidResponse(), Kind::invalidResponse, std::nullopt,
            "Received an invalid response from Hugging Face." },
        { HuggingFaceDownloadError::invalidResponse(500), Kind::invalidResponse, 500,
            "Received an invalid response from Hugging Face." },
    };
    for (const auto& [error, kind, statusCode, description] : cases) {
        SCOPED_TRACE(description);
        EXPECT_STREQ(error.what(), description);
        EXPECT_EQ(error.kind(), kind);
        EXPECT_EQ(error.statusCode(), statusCode);
    }
}

} // namespace
