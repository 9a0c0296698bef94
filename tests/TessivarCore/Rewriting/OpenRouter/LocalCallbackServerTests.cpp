#include "TessivarCore/Rewriting/OpenRouter/LocalCallbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include <QCoreApplication>
#include <QNetworkInterface>

#include <gtest/gtest.h>

#include "Support/DesktopSession.h"
#include "Support/LogRecorder.h"

namespace {

using tessivar::LocalCallbackServer;
using testing_support::spinUntil;

// A blocking client on a thread of its own, since the server answers on this
// thread's event loop.
class Client {
public:
    Client(int family, const char* address, std::uint16_t port)
    {
        m_socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage storage {};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto* ipv4 = reinterpret_cast<sockaddr_in*>(&storage);
            ipv4->sin_family = AF_INET;
            ipv4->sin_port = htons(port);
            ::inet_pton(AF_INET, address, &ipv4->sin_addr);
            length = sizeof(sockaddr_in);
        } else {
            auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&storage);
            ipv6->sin6_family = AF_INET6;
            ipv6->sin6_port = htons(port);
            ::inet_pton(AF_INET6, address, &ipv6->sin6_addr);
            length = sizeof(sockaddr_in6);
        }
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&storage), length) == 0;
    }
    ~Client() { ::close(m_socket); }

    bool connected() const { return m_connected; }
    void send(std::string_view bytes) { (void)::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Everything the server sends until it closes the connection.
    std::string receiveAll()
    {
        auto reading = std::async(std::launch::async, [this] {
            std::string answer;
            char buffer[4096];
            for (ssize_t got; (got = ::recv(m_socket, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, static_cast<size_t>(got));
            return answer;
        });
        spinUntil([&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            std::chrono::seconds(10));
        return reading.get();
    }

private:
    int m_socket = -1;
    bool m_connected = false;
};

std::string ask(std::uint16_t port, std::string_view request)
{
    Client client(AF_INET, "127.0.0.1", port);
    client.send(request);
    return client.receiveAll();
}

class LocalCallbackServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        server.start([this](std::string code) { codes.push_back(std::move(code)); });
    }

    LocalCallbackServer server { 0 };
    std::vector<std::string> codes;
    testing_support::LogRecorder log;
};

TEST(LocalCallbackServerCode, TakesTheFirstCodeOfTheQueryPercentDecoded)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        { "GET /callback?code=abc HTTP/1.1\r\nHost: localhost\r\n\r\n", "abc" },
        { "GET /other?code=abc HTTP/1.1\r\n", "abc" },
        { "GET /callback?code=a%2Bb HTTP/1.1\r\n", "a+b" },
        { "GET /callback?code=a+b HTTP/1.1\r\n", "a+b" },
        { "GET /callback?state=x&code=1&code=2 HTTP/1.1\r\n", "1" },
        { "GET /callback?code= HTTP/1.1\r\n", "" },
        { "GET /callback?error=access_denied HTTP/1.1\r\n", std::nullopt },
        { "GET /callback?code HTTP/1.1\r\n", std::nullopt },
        { "GET /favicon.ico HTTP/1.1\r\n", std::nullopt },
        { "GET/callback?code=abc\r\n", std::nullopt },
        { "GET /callback?Code=abc HTTP/1.1\r\n", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [request, code] : cases) {
        SCOPED_TRACE(request);
        EXPECT_EQ(LocalCallbackServer::extractCode(request), code);
    }
}

TEST_F(LocalCallbackServerTest, AnswersTheBrowserThenHandsOverTheCode)
{
    const std::string answer = ask(server.port(), "GET /callback?code=abc HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(answer, LocalCallbackServer::successResponse()) << "whole, then closed";
    const auto headEnd = answer.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"));
    EXPECT_NE(
        answer.find("Content-Length: " + std::to_string(answer.size() - headEnd - 4) + "\r\n"), std::string::npos);
    EXPECT_NE(answer.find("Connected to OpenRouter"), std::string::npos);
    spinUntil([&] { return !codes.empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(codes, std::vector<std::string> { "abc" });
    EXPECT_FALSE(log.journalContains("abc")) << "the code is never logged";

    const std::string refused = ask(server.port(), "GET /callback?error=access_denied HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_NE(refused.find("Authentication Failed"), std::string::npos);
}

TEST_F(LocalCallbackServerTest, KeepsServingWhateverAClientSendsOrWithholds)
{
    Client silent(AF_INET, "127.0.0.1", server.port());
    ASSERT_TRUE(silent.connected());
    {
        Client empty(AF_INET, "127.0.0.1", server.port());
        ASSERT_TRUE(empty.connected());
    }
    const std::string binary("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\xff\xfe\r\n", 13);
    EXPECT_TRUE(ask(server.port(), binary).starts_with("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_TRUE(ask(server.port(), "GET /callback?code=\xff\xfe HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 400"));
    const std::string oversized = "GET /callback?code=" + std::string(100'000, 'x') + " HTTP/1.1\r\n\r\n";
    EXPECT_TRUE(ask(server.port(), oversized).starts_with("HTTP/1.1 414")) << "its code would be cut";
    const std::string endless = std::string(100'000, 'G');
    EXPECT_TRUE(ask(server.port(), endless).starts_with("HTTP/1.1 400"));

    EXPECT_TRUE(ask(server.port(), "GET /callback?code=after HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 200 OK"));
    spinUntil([&] { return !codes.empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(codes, std::vector<std::string> { "after" });
}

// A code is taken only from a request line that ends within the bytes the
// server reads; one that goes on would be cut, and is refused in words.
TEST_F(LocalCallbackServerTest, RefusesACodeLongerThanItReads)
{
    const std::string start = "GET /callback?code=", end = " HTTP/1.1\r\n";
    const std::size_t longest = LocalCallbackServer::maximumRequestBytes - start.size() - end.size();
    const std::pair<std::size_t, bool> cases[] = { { longest, true }, { longest + 1, false }, { 20'000, false } };
    for (const auto& [length, taken] : cases) {
        SCOPED_TRACE(length);
        codes.clear();
        const std::string code(length, 'c');
        const std::string answer = ask(server.port(), start + code + end + "Host: localhost\r\n\r\n");
        if (taken) {
            EXPECT_EQ(answer, LocalCallbackServer::successResponse());
            spinUntil([&] { return !codes.empty(); }, std::chrono::seconds(5));
            EXPECT_EQ(codes, std::vector<std::string> { code });
            continue;
        }
        EXPECT_EQ(answer, LocalCallbackServer::tooLongResponse());
        EXPECT_NE(answer.find("longer than Tessivar can read"), std::string::npos);
        EXPECT_EQ(answer.find("Connected"), std::string::npos);
        // The answer went out before any hand-over would.
        QCoreApplication::processEvents();
        EXPECT_TRUE(codes.empty());
    }
    EXPECT_TRUE(
        log.contains(platform::LogLevel::error, "[Server] Refused a request line longer than the server reads"));
}

TEST_F(LocalCallbackServerTest, ListensOnTheLoopbackInterfaceOnly)
{
    Client ipv6(AF_INET6, "::1", server.port());
    if (ipv6.connected()) {
        ipv6.send("GET /callback?code=six HTTP/1.1\r\n\r\n");
        EXPECT_TRUE(ipv6.receiveAll().starts_with("HTTP/1.1 200 OK"));
    }
    int tried = 0;
    for (const auto& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal())
            continue;
        const std::string text = address.toString().toStdString();
        SCOPED_TRACE(text);
        const int family = address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
        EXPECT_FALSE(Client(family, text.c_str(), server.port()).connected());
        ++tried;
    }
    if (tried == 0)
        GTEST_SKIP() << "this machine has no address but loopback to try";
}

TEST_F(LocalCallbackServerTest, StopsListeningAndDropsCodesThatComeAfter)
{
    Client early(AF_INET, "127.0.0.1", server.port());
    ASSERT_TRUE(early.connected());
    early.send("GET /callback?co");
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    const auto port = server.port();
    server.stop();
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(Client(AF_INET, "127.0.0.1", port).connected());
    early.send("de=late HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(early.receiveAll().starts_with("HTTP/1.1 200 OK")) << "an accepted connection is still answered";
    testing_support::spinFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(codes.empty());

    LocalCallbackServer second(port);
    EXPECT_NO_THROW(second.start([](std::string) {})) << "the port is free again";
    LocalCallbackServer third(port);
    EXPECT_THROW(third.start([](std::string) {}), std::runtime_error);
}

} // namespace
