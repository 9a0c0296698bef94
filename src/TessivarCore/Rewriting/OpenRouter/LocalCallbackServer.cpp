/*
 * Waits on the loopback addresses for the browser's return from a login and passes on the code in
 * its request line. A connection goes from accept() to receive(), which gathers bytes until the
 * line ends or the limit is reached, then to answer(), which writes one page, closes and queues
 * the code for the handler. Each connection's progress is kept in properties of its own socket, so
 * connections do not mix. stop() deletes the listeners, while sockets already accepted belong to
 * this object and live on.
 */
#include "TessivarCore/Rewriting/OpenRouter/LocalCallbackServer.h"

#include <stdexcept>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <fmt/format.h>

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/OpenRouter/CallbackPages.h"

namespace tessivar {
namespace {

constexpr std::string_view category = "LocalCallbackServer";
// What a connection has sent so far, and whether it has had its answer.
constexpr const char* requestProperty = "tessivarRequest";
constexpr const char* answeredProperty = "tessivarAnswered";

const platform::Logger logger = coreLogger(category, "[Server] ");

std::string httpAnswer(std::string_view statusLine, std::string_view page)
{
    return fmt::format("HTTP/1.1 {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\n"
                       "Connection: close\r\n\r\n{}",
        statusLine, page.size(), page);
}

bool isValidUtf8(const std::string& bytes)
{
    // Decoding replaces a broken sequence with U+FFFD, so encoding again gives other bytes: a lone
    // 0xFF comes back as EF BF BD and the comparison fails.
    const QString decoded = QString::fromUtf8(bytes);
    return decoded.toUtf8() == QByteArray::fromStdString(bytes);
}

// The request line has come, or no more of the request will be read.
bool isComplete(const QByteArray& request)
{
    return request.contains("\r\n")
        || static_cast<std::size_t>(request.size()) >= LocalCallbackServer::maximumRequestBytes;
}

} // namespace

LocalCallbackServer::LocalCallbackServer(std::uint16_t port)
    : m_port(port)
{
}

LocalCallbackServer::~LocalCallbackServer()
{
    stop();
}

void LocalCallbackServer::start(CodeHandler onCode, FailureHandler onFailure)
{
    m_onCode = std::move(onCode);
    m_onFailure = std::move(onFailure);
    m_listeners.clear();
    try {
        listenOn("127.0.0.1", true);
        // A machine without IPv6 has no ::1 to listen on; one whose ::1 port
        // is someone else's would send them the browser's code.
        listenOn("::1", false);
    } catch (...) {
        m_listeners.clear();
        throw;
    }
    logger.info(fmt::format("Listening on port {}", m_port));
}

void LocalCallbackServer::listenOn(const char* address, bool required)
{
    auto listener = std::make_unique<QTcpServer>();
    if (!listener->listen(QHostAddress(QString::fromLatin1(address)), m_port)) {
        const bool taken = listener->serverError() == QAbstractSocket::AddressInUseError;
        if (!required && !taken)
            return;
        throw std::runtime_error(
            fmt::format("Cannot listen on {} port {}: {}", address, m_port, listener->errorString().toStdString()));
    }
    // With port 0 the system chose the port; storing it makes the next listenOn(), and a later
    // start(), ask for the same number.
    m_port = listener->serverPort();
    // The reference survives the move into m_listeners, because only the pointer moves, not the
    // server.
    QTcpServer& server = *listener;
    connect(&server, &QTcpServer::newConnection, this, [this, &server] { accept(server); });
    connect(&server, &QTcpServer::acceptError, this, [this, &server](QAbstractSocket::SocketError) {
        const std::string description = server.errorString().toStdString();
        logger.error("Failed: " + description);
        if (auto onFailure = m_onFailure)
            onFailure(description);
    });
    m_listeners.push_back(std::move(listener));
}

void LocalCallbackServer::stop()
{
    m_listeners.clear();
    m_onCode = nullptr;
    m_onFailure = nullptr;
    logger.info("Stopped");
}

bool LocalCallbackServer::isListening() const
{
    return !m_listeners.empty();
}

void LocalCallbackServer::accept(QTcpServer& listener)
{
    while (QTcpSocket* socket = listener.nextPendingConnection()) {
        // The connection outlives the listener: it closes itself after its answer.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(*socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The time runs from the accept and arriving bytes do not restart it, so a slow trickle
        // ends too. The socket is the timer's context: once it is deleted, the call is dropped.
        QTimer::singleShot(idleLimit, socket, [socket] { socket->abort(); });
    }
}

void LocalCallbackServer::receive(QTcpSocket& socket)
{
    if (socket.property(answeredProperty).toBool()) {
        // Bytes that follow the answered part, such as further headers, are thrown away so that
        // they do not pile up in the socket's buffer.
        socket.readAll();
        return;
    }
    QByteArray request = socket.property(requestProperty).toByteArray();
    // With 4000 bytes kept and 300 waiting, 96 are read and the request is complete at 4096. A
    // request that is still being gathered is shorter than the limit, so the count stays above
    // zero.
    request += socket.read(static_cast<qint64>(maximumRequestBytes) - request.size());
    socket.setProperty(requestProperty, request);
    if (!isComplete(request))
        return;
    // Set before answering, so that a later readyRead cannot send a second page or hand over the
    // code twice.
    socket.setProperty(answeredProperty, true);
    answer(socket, request.toStdString());
}

void LocalCallbackServer::answer(QTcpSocket& socket, const std::string& request)
{
    const auto code = isValidUtf8(request) ? extractCode(request) : std::nullopt;
    logger.debug("Received request");
    // Without its end the request line was cut, and a code in it with it.
    const bool cut = code && request.find("\r\n") == std::string::npos;
    if (cut)
        logger.error("Refused a request line longer than the server reads");
    const std::string response = cut ? tooLongResponse() : code ? successResponse() : errorResponse();
    socket.write(response.data(), static_cast<qint64>(response.size()));
    // The socket closes only after the page just queued has been written.
    socket.disconnectFromHost();
    if (!code || cut)
        return;
    logger.info("Extracted authorization code");
    // Handed over from the event loop, so that the owner may stop the server
    // from its handler; a code that comes after stop() finds no handler.
    QMetaObject::invokeMethod(
        this,
        [this, code = *code] {
            // Called through a copy, because a handler that calls stop() clears m_onCode, which
            // would destroy the function while it runs.
            if (auto onCode = m_onCode)
                onCode(code);
        },
        Qt::QueuedConnection);
}

std::optional<std::string> LocalCallbackServer::extractCode(std::string_view request)
{
    const std::string_view line = request.substr(0, request.find("\r\n"));
    const auto firstSpace = line.find(' ');
    if (firstSpace == std::string_view::npos)
        return std::nullopt;
    // "GET /callback?code=abc HTTP/1.1" has spaces at 3 and 22, so 18 characters from 4 are taken.
    // Without a second space the length is huge and substr cuts it to the rest of the line.
    const auto target = line.substr(firstSpace + 1, line.find(' ', firstSpace + 1) - firstSpace - 1);
    const QUrl url(QString::fromStdString(fmt::format("http://{}{}", hostName, target)), QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // Items split at "&" and "=" only; a "+" stays a plus sign.
    for (const auto& item : QString::fromUtf8(url.query(QUrl::FullyEncoded).toUtf8()).split('&')) {
        // Only the first "=" divides, and decoding comes after the split: "code=a%26b=c" gives the
        // name "code" and the value "a&b=c".
        const auto equals = item.indexOf('=');
        const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (name != "code")
            continue;
        if (equals < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()).toStdString();
    }
    return std::nullopt;
}

std::string LocalCallbackServer::successResponse()
{
    return httpAnswer("200 OK", successPage);
}

std::string LocalCallbackServer::errorResponse()
{
    // The layout is a format string: its doubled style braces come out single and the advice
    // replaces "{}". successPage is sent unformatted, so its braces are single already.
    return httpAnswer("400 Bad Request", fmt::format(errorPageLayout, errorAdvice));
}

std::string LocalCallbackServer::tooLongResponse()
{
    return httpAnswer("414 URI Too Long", fmt::format(errorPageLayout, tooLongAdvice));
}

} // namespace tessivar
