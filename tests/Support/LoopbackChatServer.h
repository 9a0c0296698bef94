// An HTTP server on 127.0.0.1 that plays, for tests, the chat services the
// rewriting talks to: the OpenRouter API (login page, key exchange, model
// list, chat completions under "/api/v1") and a model server of this machine
// (the same chat protocol under "/v1"). The login is checked as the real
// service checks it: the key exchange needs the verifier whose S256 challenge
// the login page was given, and chat completions need an issued key. It
// records every request, and misbehaves on purpose when asked: a fixed
// answer, a connection cut half way, or silence until the test lets go.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Base/URLRequest.h"

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace testing_support {

class LoopbackChatServer {
public:
    struct Request {
        std::string method, path, body;
        platform::HttpHeaders headers;
        std::optional<std::string> header(std::string_view name) const;
    };

    struct Answer {
        int status = 200;
        std::string body;
        platform::HttpHeaders headers {};
    };

    // Makes the model's answer from the last user message.
    using Model = std::function<std::string(const std::string& userMessage)>;

    LoopbackChatServer();
    ~LoopbackChatServer();
    LoopbackChatServer(const LoopbackChatServer&) = delete;
    LoopbackChatServer& operator=(const LoopbackChatServer&) = delete;

    // "http://127.0.0.1:PORT".
    std::string origin() const;

    // The models that both model lists give, as JSON objects of the service.
    void setModels(std::vector<std::string> modelObjects);
    // How the chat completions answer; by default they echo the user message.
    void setModel(Model model);
    // Answers this exact path with a fixed answer.
    void answer(const std::string& path, Answer answer);
    // Sends the head and a part of a long body, then closes the connection.
    void cut(const std::string& path);
    // Sends nothing for this path until release() or the end of the server.
    void staySilent(const std::string& path);
    void release();
    void clearMisbehaviour();

    // Takes key as issued, as if a login had handed it out.
    void acceptKey(const std::string& key);
    // The login page's next code and the key exchange's next key.
    void issueNext(std::string code, std::string key);

    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(std::string_view path) const;
    // Keys handed out by the key exchange, and the codes of the login page.
    std::set<std::string> issuedKeys() const;
    std::vector<std::string> issuedCodes() const;

private:
    void route();
    void record(const Request& request);
    // True when a fixed answer, a cut or silence has answered the request.
    bool misbehave(const std::string& path, httplib::Response& response);
    void serveChat(const Request& request, bool needsKey, httplib::Response& response);
    void serveKeyExchange(const Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_letGo = false;
    std::vector<Request> m_requests;
    std::map<std::string, Answer> m_answers;
    std::set<std::string> m_cuts;
    std::set<std::string> m_silent;
    std::vector<std::string> m_models;
    Model m_model;
    std::map<std::string, std::string> m_challengeOfCode;
    std::vector<std::string> m_codes;
    std::set<std::string> m_keys;
    std::optional<std::string> m_nextCode, m_nextKey;
};

} // namespace testing_support
