// Receives the redirect that ends an OpenRouter login: the browser comes back
// to http://localhost:3000/callback?code=... and the server answers with a
// small page, closes the connection and hands the code to its owner. It
// listens on the loopback interface only (127.0.0.1 and ::1), serves any
// number of connections side by side, and judges each request by its first
// 4096 bytes: no request, however long, odd or slow, can stop it serving the
// next one. A code whose request line does not end within them is refused
// with a page that says so, since the code would be cut. Main thread;
// nothing here blocks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace tessivar {

class LocalCallbackServer : public QObject {
    Q_OBJECT
public:
    using CodeHandler = std::function<void(std::string code)>;
    using FailureHandler = std::function<void(std::string description)>;

    static constexpr std::uint16_t defaultPort = 3000;
    static constexpr std::string_view hostName = "localhost";
    static constexpr std::size_t maximumRequestBytes = 4096;
    // A connection that has not sent its request line by then is closed.
    static constexpr std::chrono::milliseconds idleLimit = std::chrono::seconds(10);

    // Port 0 takes any free port, the same on both addresses.
    explicit LocalCallbackServer(std::uint16_t port = defaultPort);
    ~LocalCallbackServer() override;

    // Listens, handing each code to onCode and a failure of the listener after
    // the start to onFailure. Throws std::runtime_error when the port cannot
    // be had.
    void start(CodeHandler onCode, FailureHandler onFailure = nullptr);
    // Stops listening and drops the handlers; connections being answered
    // finish by themselves.
    void stop();
    bool isListening() const;
    std::uint16_t port() const { return m_port; }

    // The value of the first "code" item of the request line's query,
    // percent-decoded; nothing when there is none.
    static std::optional<std::string> extractCode(std::string_view request);
    static std::string successResponse();
    static std::string errorResponse();
    static std::string tooLongResponse();

private:
    void listenOn(const char* address, bool required);
    void accept(QTcpServer& listener);
    void receive(QTcpSocket& socket);
    void answer(QTcpSocket& socket, const std::string& request);

    std::uint16_t m_port;
    std::vector<std::unique_ptr<QTcpServer>> m_listeners;
    CodeHandler m_onCode;
    FailureHandler m_onFailure;
};

} // namespace tessivar
