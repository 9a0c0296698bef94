/*
 * Serves a small chat API over HTTP on a loopback port from its own thread, including a sign-in
 * that trades a code for a key. A handler records the request first, then lets any misbehaviour
 * set for the path take over, and only otherwise gives the regular answer. The sign-in path stores
 * a challenge under a code, the exchange checks the verifier against it and adds a key, and the
 * chat paths under /api/ demand such a key. The test thread and the handlers share this state
 * under one mutex.
 */
#include "Support/LoopbackChatServer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/Sha256.h"

namespace testing_support {
namespace {

constexpr auto startupPollInterval = std::chrono::milliseconds(5);
// Bounds the wait of a silenced request, so that its handler ends even if the test never releases
// it.
constexpr std::chrono::seconds longestSilence { 30 };

// RFC 4648's URL alphabet without padding, written out here on its own.
std::string base64URL(const std::string& bytes)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    unsigned bits = 0;
    int pending = 0;
    for (const unsigned char byte : bytes) {
        bits = (bits << 8) | byte;
        pending += 8;
        // Emits six bits at a time from the top. The single byte 0xFF gives index 63, "_", and
        // leaves two bits pending.
        while (pending >= 6) {
            pending -= 6;
            text.push_back(alphabet[(bits >> pending) & 63]);
        }
    }
    // Pads the leftover bits with zeros on the right: for 0xFF, two bits shifted by four give
    // index 48, "w", so the text is "_w".
    if (pending > 0)
        text.push_back(alphabet[(bits << (6 - pending)) & 63]);
    return text;
}

// The challenge of a verifier, computed here on its own so that a fault in
// the product's computation shows.
std::string s256(const std::string& verifier)
{
    // The digest arrives as hex text, but the challenge encodes its raw bytes: 64 hex digits
    // become 32 bytes and then 43 characters.
    const std::string hex = platform::Sha256::of(verifier);
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return base64URL(bytes);
}

std::string errorBody(const std::string& message, int code)
{
    return nlohmann::json { { "error", { { "message", message }, { "code", code } } } }.dump();
}

std::string chatAnswer(const std::string& content)
{
    return nlohmann::json {
        { "id", "gen-1" },
        { "choices",
            { { { "message", { { "role", "assistant" }, { "content", content } } }, { "finish_reason", "stop" } } } },
        { "usage", { { "prompt_tokens", 12 }, { "completion_tokens", 8 }, { "total_tokens", 20 } } },
    }
        .dump();
}

} // namespace

std::optional<std::string> LoopbackChatServer::Request::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        // Header names compare without regard to case, and names of different length never match.
        // The first match wins. The unsigned char parameters keep tolower defined for bytes above
        // 127.
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
            return value;
    }
    return std::nullopt;
}

// Until a test sets another model, the server echoes the last message. Routes are in place before
// listening starts, and the constructor returns only once the server runs, so a test can connect
// at once.
LoopbackChatServer::LoopbackChatServer()
    : m_server(std::make_unique<httplib::Server>())
    , m_model([](const std::string& message) { return message; })
{
    m_server->set_payload_max_length(64 * 1024 * 1024);
    route();
    // Binding before the thread starts makes the port known here, and a failure can still be
    // thrown to the test.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the loopback chat server could not bind a port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(startupPollInterval);
}

LoopbackChatServer::~LoopbackChatServer()
{
    // Wakes silenced handlers first; otherwise the join below could wait for them until their time
    // limit runs out.
    release();
    m_server->stop();
    m_thread.join();
}

std::string LoopbackChatServer::origin() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LoopbackChatServer::setModels(std::vector<std::string> modelObjects)
{
    std::lock_guard lock(m_mutex);
    m_models = std::move(modelObjects);
}

void LoopbackChatServer::setModel(Model model)
{
    std::lock_guard lock(m_mutex);
    m_model = std::move(model);
}

void LoopbackChatServer::answer(const std::string& path, Answer answer)
{
    std::lock_guard lock(m_mutex);
    // Replaces an earlier answer for the path and stays in force for each request until
    // clearMisbehaviour.
    m_answers[path] = std::move(answer);
}

void LoopbackChatServer::cut(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_cuts.insert(path);
}

void LoopbackChatServer::staySilent(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_silent.insert(path);
    // The flag is shared by the silenced paths, so silencing one path makes new requests to the
    // others wait again after a release.
    m_letGo = false;
}

void LoopbackChatServer::release()
{
    {
        std::lock_guard lock(m_mutex);
        // The paths stay in m_silent: later requests to them get the 503 without waiting, until
        // the misbehaviour is cleared.
        m_letGo = true;
    }
    m_released.notify_all();
}

// Does not wake requests that are already waiting; release does that.
void LoopbackChatServer::clearMisbehaviour()
{
    std::lock_guard lock(m_mutex);
    m_answers.clear();
    m_cuts.clear();
    m_silent.clear();
}

void LoopbackChatServer::acceptKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_keys.insert(key);
}

// The code and the key are each used once, the code by the next sign-in and the key by the next
// successful exchange. After that, generated ones follow.
void LoopbackChatServer::issueNext(std::string code, std::string key)
{
    std::lock_guard lock(m_mutex);
    m_nextCode = std::move(code);
    m_nextKey = std::move(key);
}

std::vector<LoopbackChatServer::Request> LoopbackChatServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<LoopbackChatServer::Request> LoopbackChatServer::requestsTo(std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Request> matching;
    std::copy_if(m_requests.begin(), m_requests.end(), std::back_inserter(matching),
        [&](const Request& request) { return request.path == path; });
    return matching;
}

std::set<std::string> LoopbackChatServer::issuedKeys() const
{
    std::lock_guard lock(m_mutex);
    return m_keys;
}

std::vector<std::string> LoopbackChatServer::issuedCodes() const
{
    std::lock_guard lock(m_mutex);
    return m_codes;
}

void LoopbackChatServer::record(const Request& request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
}

// Returns true when it has settled the response, and the handler must then add nothing. If a path
// has several settings, silence comes before a cut, and a cut before a set answer.
bool LoopbackChatServer::misbehave(const std::string& path, httplib::Response& response)
{
    std::unique_lock lock(m_mutex);
    if (m_silent.count(path)) {
        // Waiting gives up the mutex, so the test can call release and other requests are served
        // meanwhile.
        m_released.wait_for(lock, longestSilence, [this] { return m_letGo; });
        response.status = 503;
        return true;
    }
    if (m_cuts.count(path)) {
        // Announces a body of 1 MiB, sends the start of a JSON answer and then fails on the second
        // call, so the client sees the connection end in the middle of the body.
        response.set_content_provider(1 << 20, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0)
                return false;
            const std::string part = R"({"choices":[{"message":{"role":"assistant","content":"Half)";
            return sink.write(part.data(), part.size());
        });
        return true;
    }
    if (auto found = m_answers.find(path); found != m_answers.end()) {
        response.status = found->second.status;
        for (const auto& [name, value] : found->second.headers)
            response.set_header(name, value);
        response.set_content(found->second.body, "application/json");
        return true;
    }
    return false;
}

void LoopbackChatServer::serveChat(const Request& request, bool needsKey, httplib::Response& response)
{
    const auto authorization = request.header("Authorization").value_or("");
    std::unique_lock lock(m_mutex);
    // The prefix test comes first, so that substr(7), which skips "Bearer ", cannot start past the
    // end of a shorter header.
    if (needsKey && (!authorization.starts_with("Bearer ") || !m_keys.count(authorization.substr(7)))) {
        response.status = 401;
        response.set_content(errorBody("No auth credentials found", 401), "application/json");
        return;
    }
    // With exceptions turned off, malformed JSON yields a discarded value, which becomes a 400
    // below.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.contains("messages") || body["messages"].empty()) {
        response.status = 400;
        response.set_content(errorBody("Invalid request", 400), "application/json");
        return;
    }
    // The model runs on a copy with the mutex released, so it may block or call this server's own
    // methods without a deadlock.
    const Model model = m_model;
    lock.unlock();
    response.set_content(chatAnswer(model(body["messages"].back().value("content", ""))), "application/json");
}

void LoopbackChatServer::serveKeyExchange(const Request& request, httplib::Response& response)
{
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    std::lock_guard lock(m_mutex);
    // value() throws on anything but an object, hence the check. The conditions below stop at an
    // unknown code before they read the body again.
    const std::string code = body.is_object() ? body.value("code", "") : "";
    const auto challenge = m_challengeOfCode.find(code);
    const bool verified = challenge != m_challengeOfCode.end() && body.value("code_challenge_method", "") == "S256"
        && s256(body.value("code_verifier", "")) == challenge->second;
    if (!verified) {
        response.status = 403;
        response.set_content(errorBody("Invalid code or code verifier", 403), "application/json");
        return;
    }
    // Reached only after verification, so an attempt with a wrong verifier leaves the code usable.
    m_challengeOfCode.erase(challenge); // a code serves once
    const std::string key = m_nextKey
        ? *std::exchange(m_nextKey, std::nullopt)
        : "sk-or-v1-loopback-" + std::to_string(m_keys.size() + 1) + "-" + s256(code).substr(0, 12);
    // From here on the chat paths accept the key, just like one given through acceptKey.
    m_keys.insert(key);
    response.set_content(nlohmann::json { { "key", key } }.dump(), "application/json");
}

void LoopbackChatServer::route()
{
    // Runs ahead of misbehave in the handlers, so requests that are cut or left silent are still
    // listed. It takes the mutex itself and must be called without it.
    const auto recorded = [this](const httplib::Request& raw) {
        Request request { raw.method, raw.path, raw.body,
            platform::HttpHeaders(raw.headers.begin(), raw.headers.end()) };
        record(request);
        return request;
    };
    m_server->Get("/auth", [this, recorded](const httplib::Request& raw, httplib::Response& response) {
        recorded(raw);
        if (misbehave(raw.path, response))
            return;
        const std::string callback = raw.get_param_value("callback_url");
        std::lock_guard lock(m_mutex);
        const std::string code = m_nextCode
            ? *std::exchange(m_nextCode, std::nullopt)
            : "code-" + std::to_string(m_codes.size() + 1) + "-" + s256(callback).substr(0, 8);
        m_codes.push_back(code);
        // Keeps the challenge for the exchange, which finds it by the code that the redirect
        // carries back.
        m_challengeOfCode[code] = raw.get_param_value("code_challenge");
        response.status = 302;
        response.set_header("Location", callback + "?code=" + code);
    });
    m_server->Post("/api/v1/auth/keys", [this, recorded](const httplib::Request& raw, httplib::Response& response) {
        const auto request = recorded(raw);
        if (!misbehave(raw.path, response))
            serveKeyExchange(request, response);
    });
    for (const std::string path : { "/api/v1/models", "/v1/models" }) {
        m_server->Get(path, [this, recorded](const httplib::Request& raw, httplib::Response& response) {
            recorded(raw);
            if (misbehave(raw.path, response))
                return;
            std::lock_guard lock(m_mutex);
            // The models are JSON text already and are joined as they are: two give "[a,b]", none
            // gives "[]".
            std::string list = R"({"object":"list","data":[)";
            for (size_t i = 0; i < m_models.size(); ++i)
                list += (i ? "," : "") + m_models[i];
            response.set_content(list + "]}", "application/json");
        });
    }
    for (const std::string path : { "/api/v1/chat/completions", "/v1/chat/completions" }) {
        // The same chat handler serves both paths; only the one under /api/ asks for a key.
        const bool needsKey = path.starts_with("/api/");
        m_server->Post(path, [this, recorded, needsKey](const httplib::Request& raw, httplib::Response& response) {
            const auto request = recorded(raw);
            // misbehave has let go of the mutex when it returns, which serveChat needs, as it
            // locks it again.
            if (!misbehave(raw.path, response))
                serveChat(request, needsKey, response);
        });
    }
}

} // namespace testing_support
