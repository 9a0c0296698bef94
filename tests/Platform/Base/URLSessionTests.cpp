/*
 * Runs the URL session against HTTP servers on the loopback interface and compares bodies, files,
 * digests, progress and failure kinds with what the servers were told to do. The fixture gives its
 * tests a server over a temporary folder, a second folder for downloads and one session. A test
 * first arranges files, canned answers, redirects or silence, and only then sends the request.
 * Where the outgoing request matters, as with Range and Authorization, the test reads it back from
 * the server's record. The digest and the error sentences are tested without a server.
 */
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/Sha256.h"
#include "Platform/Base/URLError.h"
#include "Platform/Base/URLSession.h"
#include "Support/LoopbackHubServer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace {

using platform::URLError;
using testing_support::LoopbackHubServer;

// The silent server never answers, so the timeout test waits this long before it can pass.
constexpr auto shortTimeout = std::chrono::milliseconds(300);

// Members are built in the order declared and destroyed in reverse. The served folder must
// therefore stand before the server that takes its path, and the session, declared last, goes
// while its server still exists.
class URLSessionTest : public ::testing::Test {
protected:
    // Reduces a failing request to the kind of its URLError. A request that succeeds is recorded
    // as a test failure and gives unknown; an exception of another type passes through to the
    // caller.
    URLError::Kind failureKind(const platform::URLRequest& request, const std::stop_token& stop = {})
    {
        try {
            session.data(request, stop);
        } catch (const URLError& error) {
            return error.kind();
        }
        // FAIL() would return without a value, which does not compile in a function that returns a
        // kind, so the failure is added and the function goes on.
        ADD_FAILURE() << "the request did not fail";
        return URLError::Kind::unknown;
    }

    std::string url(const std::string& path) const { return server.baseURL() + path; }

    testing_support::TemporaryDirectory folder;
    testing_support::TemporaryDirectory served;
    LoopbackHubServer server { served.path() };
    platform::URLSession session;
};

TEST(Sha256Test, DigestsKnownVectorsWholeAndInPieces)
{
    EXPECT_EQ(platform::Sha256::of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The digest of "abc" fed in two pieces. Both are far shorter than SHA-256's 64-byte block, so
    // the first has to be kept until the second joins it.
    platform::Sha256 pieces;
    pieces.update("a");
    pieces.update("bc");
    EXPECT_EQ(pieces.finish(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(URLSessionTest, DataGivesBodyStatusAndMimeTypeForAnyStatus)
{
    // Files are put under owner/repo but asked for under owner/repo/resolve/main; the server maps
    // the one to the other.
    server.putFile("owner/repo/notes.txt", "hello");
    server.answer("/missing", { .status = 404, .body = "{}", .contentType = "Application/JSON; charset=utf-8" });

    const auto found = session.data({ .url = url("/owner/repo/resolve/main/notes.txt") });
    EXPECT_EQ(found.response.statusCode, 200);
    EXPECT_EQ(found.body, "hello");
    EXPECT_EQ(found.response.mimeType, "application/octet-stream");
    EXPECT_EQ(found.response.expectedContentLength, 5u);

    // An error status is still an answer: data() returns it with its body instead of throwing, so
    // callers have to look at the status themselves.
    const auto missing = session.data({ .url = url("/missing") });
    EXPECT_EQ(missing.response.statusCode, 404);
    EXPECT_FALSE(missing.response.isSuccess());
    EXPECT_EQ(missing.body, "{}");
    // The parameters after the semicolon are cut off, but the letters keep the case the server
    // sent, so whoever compares MIME types must allow for that.
    EXPECT_EQ(missing.response.mimeType, "Application/JSON");
}

TEST_F(URLSessionTest, DownloadStreamsToFileWithDigestAndProgress)
{
    // 3145745 bytes, an odd number, so that reading in blocks of any even size ends with a partial
    // block.
    const std::string body(3 * 1024 * 1024 + 17, 'x');
    server.putFile("owner/repo/big.bin", body);
    std::vector<double> fractions;

    const auto result = session.download({ .url = url("/owner/repo/resolve/main/big.bin") }, folder / "big.bin",
        [&](double fraction) { fractions.push_back(fraction); });

    EXPECT_EQ(result.byteCount, body.size());
    EXPECT_EQ(result.sha256, platform::Sha256::of(body));
    EXPECT_EQ(platform::readFile(folder / "big.bin"), body);
    ASSERT_FALSE(fractions.empty());
    // Equal fractions may follow each other, but none may go back. The number of calls is left
    // open, since it depends on how the bytes arrive.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
}

TEST_F(URLSessionTest, DownloadOfAnUnsuccessfulStatusCreatesNoFile)
{
    server.answer("/gone", { .status = 500, .body = "server error page", .contentType = "text/plain" });
    // The error page must not pass for the file: the status comes back in the result, the page's
    // bytes are not counted, and nothing is created at the destination.
    const auto result = session.download({ .url = url("/gone") }, folder / "gone.bin");
    EXPECT_EQ(result.response.statusCode, 500);
    EXPECT_EQ(result.byteCount, 0u);
    EXPECT_FALSE(std::filesystem::exists(folder / "gone.bin"));
}

TEST_F(URLSessionTest, ResumeContinuesTheHeldBytesWhereTheServerHonoursRangesElseStartsAnew)
{
    // 716803 bytes of the letters a to w in turn. The period of 23 does not divide the held 307200
    // bytes (the remainder is 12, so the next letter is 'm'), and a body wrongly appended from its
    // start would show in content and digest.
    std::string body(700 * 1024 + 3, '\0');
    for (size_t index = 0; index < body.size(); ++index)
        body[index] = static_cast<char>('a' + index % 23);
    server.putFile("owner/repo/big.bin", body);
    const std::string path = "/owner/repo/resolve/main/big.bin";
    // rangeAsked is the header the server must see, absent when nothing is held. resumedFrom
    // counts the held bytes that were kept, which is 0 when the server sends the whole body again.
    struct Case {
        const char* name;
        std::string held; // in the file before
        bool serverIgnoresRanges;
        std::optional<std::string> rangeAsked;
        std::uint64_t resumedFrom;
    };
    // Offsets count from 0, so the number of bytes held is also the offset of the first one
    // missing: 307200 held bytes ask for "bytes=307200-", and 716802 of 716803 ask for the last
    // byte alone.
    const Case cases[] = {
        { "no file", "", false, std::nullopt, 0 },
        { "the first bytes", body.substr(0, 300 * 1024), false, "bytes=307200-", 300 * 1024 },
        { "all but one byte", body.substr(0, body.size() - 1), false, "bytes=716802-", body.size() - 1 },
        { "a server that ignores ranges", body.substr(0, 300 * 1024), true, "bytes=307200-", 0 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // A folder for each case, as a file completed by one case would be resumed by the next.
        testing_support::TemporaryDirectory caseFolder;
        const auto file = caseFolder / "big.bin";
        // No held bytes means no file at all, not an empty one.
        if (!item.held.empty())
            platform::writeFileAtomically(file, item.held);
        // Nothing in the loop takes this back, so the case that sets it stands last.
        if (item.serverIgnoresRanges)
            server.ignoreRanges(path);
        std::vector<double> fractions;
        // The server's record runs on through all cases. The count taken here shows that one
        // request was enough, even where the range was ignored and the file had to start anew.
        const size_t asked = server.requests().size();

        const auto result = session.resumeDownload(
            { .url = url(path) }, file, [&](double fraction) { fractions.push_back(fraction); });

        EXPECT_EQ(result.resumedFrom, item.resumedFrom);
        // Size and digest are those of the whole file, so the digest has to take in the held bytes
        // as well as those that arrive.
        EXPECT_EQ(result.byteCount, body.size());
        EXPECT_EQ(result.sha256, platform::Sha256::of(body));
        EXPECT_EQ(platform::readFile(file), body);
        ASSERT_EQ(server.requests().size(), asked + 1);
        EXPECT_EQ(server.requests().back().header("Range"), item.rangeAsked);
        ASSERT_FALSE(fractions.empty());
        // Progress starts at the held share, not at zero: 307200 of 716803 bytes is about 0.4286,
        // so the first fraction must be at least 0.4276. The 0.001 leaves room for rounding.
        EXPECT_GE(fractions.front(), static_cast<double>(item.resumedFrom) / static_cast<double>(body.size()) - 0.001);
        EXPECT_EQ(fractions.back(), 1.0);
    }
}

TEST_F(URLSessionTest, APartialAnswerThatDoesNotContinueTheFileIsRefused)
{
    server.answer("/partial", { .status = 206, .body = "0123456789", .contentType = "text/plain" });
    // Held bytes and canned body are both ten bytes long, so only the content, not the size, can
    // tell whether the file was left alone.
    platform::writeFileAtomically(folder / "held.bin", "held bytes");
    EXPECT_THROW(session.resumeDownload({ .url = url("/partial") }, folder / "held.bin"), URLError);
    EXPECT_EQ(platform::readFile(folder / "held.bin"), "held bytes");
    // A partial answer is no use to a fresh download either: it throws and leaves no file behind.
    EXPECT_THROW(session.download({ .url = url("/partial") }, folder / "fresh.bin"), URLError);
    EXPECT_FALSE(std::filesystem::exists(folder / "fresh.bin"));
}

TEST_F(URLSessionTest, RedirectsKeepAuthorizationOnTheSameHostOnly)
{
    testing_support::TemporaryDirectory otherServed;
    LoopbackHubServer other(otherServed.path());
    server.putFile("owner/repo/file.txt", "same host");
    other.putFile("owner/repo/file.txt", "other host");
    server.redirect("/same", "/owner/repo/resolve/main/file.txt");
    // "localhost" names the same machine under another host name.
    const std::string otherPort = other.baseURL().substr(other.baseURL().rfind(':'));
    // otherPort begins at the last colon of the base URL, as in ":40123", so it fits straight
    // behind the new host name.
    server.redirect("/away", "http://localhost" + otherPort + "/owner/repo/resolve/main/file.txt", 307);
    const platform::HttpHeaders credentials { { "Authorization", "Bearer secret" } };

    const auto same = session.data({ .url = url("/same"), .headers = credentials });
    EXPECT_EQ(same.body, "same host");
    // The last request recorded is the one after the redirect, where the header could have been
    // lost.
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer secret");

    const auto away = session.data({ .url = url("/away"), .headers = credentials });
    EXPECT_EQ(away.body, "other host");
    // The response carries the address that answered in the end, not the one asked for.
    EXPECT_EQ(away.response.url, "http://localhost" + otherPort + "/owner/repo/resolve/main/file.txt");
    ASSERT_EQ(other.requests().size(), 1u);
    // The header must be missing altogether; an empty value would not pass.
    EXPECT_FALSE(other.requests().back().header("Authorization").has_value());
}

TEST_F(URLSessionTest, EndlessRedirectsFail)
{
    // The address points to itself, so only a limit on redirects can end the request.
    server.redirect("/loop", "/loop");
    EXPECT_EQ(failureKind({ .url = url("/loop") }), URLError::Kind::httpTooManyRedirects);
}

TEST_F(URLSessionTest, TransportFailuresHaveTheirKinds)
{
    server.putFile("owner/repo/cut.bin", std::string(1024 * 1024, 'c'));
    // The connection ends after 204800 of 1048576 bytes. A body shorter than announced must count
    // as a lost connection, not as a short success.
    server.cutAfter("/owner/repo/resolve/main/cut.bin", 200 * 1024);
    server.staySilent("/silent");
    testing_support::TemporaryDirectory closedServed;
    std::string closedURL = LoopbackHubServer(closedServed.path()).baseURL() + "/x"; // stopped again at once

    EXPECT_EQ(failureKind({ .url = url("/owner/repo/resolve/main/cut.bin") }), URLError::Kind::networkConnectionLost);
    EXPECT_EQ(failureKind({ .url = url("/silent"), .headers = {}, .timeout = shortTimeout }), URLError::Kind::timedOut);
    EXPECT_EQ(failureKind({ .url = closedURL }), URLError::Kind::cannotConnectToHost);
    // These two need no server: the first cannot be read as a URL, the second is well formed but
    // has a scheme the session does not speak.
    EXPECT_EQ(failureKind({ .url = "not a url" }), URLError::Kind::badURL);
    EXPECT_EQ(failureKind({ .url = "ftp://127.0.0.1/file" }), URLError::Kind::unsupportedURL);
}

TEST_F(URLSessionTest, StopRequestCancelsAWaitingRequest)
{
    server.staySilent("/silent");
    std::stop_source stop;
    // data() blocks, so it runs on another thread. The async policy is required: a deferred call
    // would start only at get(), and the loop below would never see the request.
    auto kind
        = std::async(std::launch::async, [&] { return failureKind({ .url = url("/silent") }, stop.get_token()); });
    // Waits until the request is really underway, so that the stop meets it mid-flight.
    while (server.requestCount("/silent") == 0)
        std::this_thread::yield();
    stop.request_stop();
    EXPECT_EQ(kind.get(), URLError::Kind::cancelled);

    // A stop asked for before the request begins must count as well.
    std::stop_source alreadyStopped;
    alreadyStopped.request_stop();
    EXPECT_EQ(failureKind({ .url = url("/silent") }, alreadyStopped.get_token()), URLError::Kind::cancelled);
}

TEST_F(URLSessionTest, ProxyOfTheSchemeIsUsedAndTheEnvironmentIsNot)
{
    server.putFile("owner/repo/file.txt", "direct");
    testing_support::ScopedEnvironment environment;
    // A session that read these variables would go to port 9 and fail instead of getting "direct".
    environment.set("http_proxy", "http://127.0.0.1:9").set("HTTP_PROXY", "http://127.0.0.1:9");
    EXPECT_EQ(session.data({ .url = url("/owner/repo/resolve/main/file.txt") }).body, "direct");

    // The same address given as a setting. The environment has just been shown to have no effect,
    // so the failure means that the session's own http proxy was used.
    platform::URLSession proxied(
        { .proxy = platform::ProxySettings { .https = {}, .http = { { "127.0.0.1", 9 } } }, .interceptor = {} });
    EXPECT_THROW(proxied.data({ .url = url("/owner/repo/resolve/main/file.txt") }), URLError);
}

// Takes over addresses that begin with "canned:" and answers them without the network, handing the
// sink the response first and then the body in pieces.
class CannedInterceptor final : public platform::URLInterceptor {
public:
    bool answers(const platform::URLRequest& request) const override { return request.url.starts_with("canned:"); }
    void respond(const platform::URLRequest&, platform::ResponseSink& sink, const std::stop_token&) override
    {
        sink.receiveResponse({ .url = "canned:",
            .statusCode = 200,
            .headers = {},
            .mimeType = "text/plain",
            .expectedContentLength = 6 });
        // Two pieces that make up the six bytes announced, so the receiver has to join them.
        sink.receiveBody("can");
        sink.receiveBody("ned");
    }
};

TEST_F(URLSessionTest, InterceptorAnswersItsRequestsAndPassesOthersOn)
{
    server.putFile("owner/repo/file.txt", "network");
    platform::URLSession intercepted({ .proxy = {}, .interceptor = std::make_shared<CannedInterceptor>() });
    EXPECT_EQ(intercepted.data({ .url = "canned:thing" }).body, "canned");
    // Intercepted answers reach files too, and the digest runs across both pieces.
    const auto downloaded = intercepted.download({ .url = "canned:thing" }, folder / "canned.txt");
    EXPECT_EQ(downloaded.sha256, platform::Sha256::of("canned"));
    EXPECT_EQ(intercepted.data({ .url = url("/owner/repo/resolve/main/file.txt") }).body, "network");
}

TEST(URLErrorTest, TellsTheSentenceOfItsKindWithTheAddressAndDetail)
{
    using Kind = URLError::Kind;
    struct Case {
        URLError error;
        const char* description;
    };
    // The sentence of the kind comes first, then the address in parentheses, then a colon and the
    // detail; a part that was not given is left out with its punctuation.
    const Case cases[] = {
        { URLError(Kind::badURL, ""), "The address is not a valid URL." },
        { URLError(Kind::unsupportedURL, "ftp://a"), "The address uses a protocol that is not supported. (ftp://a)" },
        { URLError(Kind::cancelled, "", "stopped"), "The request was cancelled.: stopped" },
        { URLError(Kind::timedOut, "http://a", "30 s"), "The request timed out. (http://a): 30 s" },
        { URLError(Kind::cannotFindHost, ""), "A server with the specified host name could not be found." },
        { URLError(Kind::cannotConnectToHost, ""), "Could not connect to the server." },
        { URLError(Kind::networkConnectionLost, ""), "The network connection was lost." },
        { URLError(Kind::secureConnectionFailed, ""), "A secure connection to the server could not be made." },
        { URLError(Kind::httpTooManyRedirects, ""), "The server redirected too many times." },
        { URLError(Kind::badServerResponse, ""), "The server gave a bad response." },
        { URLError(Kind::cannotDecodeContent, ""), "The server's answer could not be decoded." },
        { URLError(Kind::unknown, ""), "The request failed." },
    };
    for (const auto& [error, description] : cases) {
        SCOPED_TRACE(description);
        // Compares the characters; EXPECT_EQ on two C strings would compare the pointers.
        EXPECT_STREQ(error.what(), description);
    }
    EXPECT_EQ(URLError(Kind::timedOut, "http://a").kind(), Kind::timedOut);
    EXPECT_EQ(URLError(Kind::timedOut, "http://a").url(), "http://a");
}

} // namespace
