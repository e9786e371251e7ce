#pragma once

#include "base/Json.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/net/RTE.h"
#include "platform/app/Clock.h"
#include "platform/device/Digest.h"
#include "platform/device/TranslationEngine.h"
#include "platform/net/ApiSession.h"
#include "platform/net/ChannelMessenger.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkEngine.h"
#include "platform/storage/Files.h"
#include "platform/storage/SqlDatabase.h"
#include "sandbox/game/GameServer.h"
#include "support/SandboxProcess.h"
#include "support/TemporaryDirectory.h"
#include "support/TestClient.h"
#include <arpa/inet.h>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veldrane {

using namespace platform;

using testing::ElementsAre;

/// The port of one of the sandbox's addresses.
inline int portOf(const std::string& url) {
    const std::string authority = url.substr(0, url.find('/', url.find("//") + 2));
    return Value(authority.substr(authority.rfind(':') + 1)).integer();
}

/// A connection to the loopback port that sends `bytes`, or -1.
inline int openConnection(int port, std::string_view bytes = {}) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        close(socket);
        return -1;
    }
    return socket;
}

/// Whether the other end closes the connection before the deadline; what it sends before that is read and dropped.
inline bool closesBy(int socket, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd watched{.fd = socket, .events = POLLIN};
        if (poll(&watched, 1, static_cast<int>(std::max<long>(0, left))) != 1)
            return false;
        char bytes[4096];
        if (recv(socket, bytes, sizeof bytes, 0) <= 0)
            return true;
    }
}

/// A WebSocket to one of the sandbox's secure paths, opened as a foreign program would, that says `hello` first unless
/// it is empty.
class RawWebSocket {
public:
    RawWebSocket(int port, const std::string& path, const std::string& hello = {}) {
        namespace asio = boost::asio;
        _tls.set_verify_mode(asio::ssl::verify_none);
        boost::system::error_code error;
        asio::ip::tcp::resolver resolver(_io);
        asio::connect(boost::beast::get_lowest_layer(_stream), resolver.resolve("127.0.0.1", std::to_string(port)),
                      error);
        if (!error)
            _stream.next_layer().handshake(asio::ssl::stream_base::client, error);
        if (!error)
            _stream.handshake("127.0.0.1:" + std::to_string(port), path, error);
        if (!error && !hello.empty())
            _stream.write(asio::buffer(hello), error);
        _opened = !error;
    }

    bool opened() const { return _opened; }

    /// Whether the sandbox closes the socket before the deadline; what it sends before that is read and dropped.
    bool closesBy(std::chrono::steady_clock::time_point deadline) {
        boost::beast::flat_buffer buffer;
        bool closed = false;
        const std::function<void(boost::system::error_code, std::size_t)> read = [&](boost::system::error_code error,
                                                                                     std::size_t) {
            if (error) {
                closed = true;
                return;
            }
            buffer.clear();
            _stream.async_read(buffer, read);
        };
        _stream.async_read(buffer, read);
        while (!closed && std::chrono::steady_clock::now() < deadline)
            _io.run_for(std::chrono::milliseconds(100));
        return closed;
    }

private:
    boost::asio::io_context _io;
    boost::asio::ssl::context _tls{boost::asio::ssl::context::tls_client};
    boost::beast::websocket::stream<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>> _stream{_io, _tls};
    bool _opened = false;
};

/// Calls the sandbox as a client would, on a session of the test's own.
class SandboxCalls : public testing::Test {
protected:
    /// Serves `content/game` unless another folder is named.
    explicit SandboxCalls(std::string contentFolder = {}, std::vector<std::string> options = {})
        : sandbox(std::move(contentFolder), std::move(options)) {}

    HttpResponse await(const std::function<void(HttpHandler)>& send) {
        std::optional<HttpResponse> answer;
        send([&](const HttpResponse& response) { answer = response; });
        EXPECT_TRUE(client.runUntil([&] { return answer.has_value(); }));
        return answer.value();
    }

    HttpResponse get(const std::string& url) {
        const auto http = make<HttpClient>();
        return await([&](HttpHandler handler) { http->enqueueRequest({.url = url}, handler); });
    }

    /// Whether a GET of `url` gets any answer, not a failure, within that time.
    bool answersWithin(const std::string& url, std::chrono::seconds patience) {
        for (const auto deadline = std::chrono::steady_clock::now() + patience;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(200))) {
            if (get(url).statusCode != 0)
                return true;
        }
        return false;
    }

    /// The whole decoded answer of a call on the test's own API session.
    Value call(const std::string& controller, const std::string& action, HttpParams params = {}) {
        const auto response = await([&](HttpHandler handler) { api->request({controller, action, params}, handler); });
        return json::decode(response.body).value();
    }

    Value startSession(const std::string& token = {}) {
        const ApiCall start{"game_session", "start", {{"token", token}}};
        return json::decode(await([&](HttpHandler handler) { api->loginRequest(start, handler); }).body).value();
    }

    void logIn() {
        NetSession::GetCurrent().adopt(*api);
        NetSession::GetCurrent().login(nullptr, nullptr);
        ASSERT_TRUE(client.runUntil(Net::isConnected));
    }

    static std::string deltasOf(const Value& message) { return json::encode(message["content"]["data"]); }

    SandboxProcess sandbox;
    TestClient client{{.sandbox = &sandbox}};
    Ref<ApiSession> api = make<ApiSession>(ZRConfig::text("ssl_server"));
};

struct EmptyContent {
    TemporaryDirectory content;
};

/// The transport alone, on content without a game in it.
class SandboxTest : protected EmptyContent, public SandboxCalls {
protected:
    SandboxTest() : SandboxCalls(content.path()) {}
};

/// How long the impatient sandbox waits for a peer that sends nothing.
inline constexpr const char* kShortPatience = "2";

/// The same, but the sandbox lets a silent peer go within seconds, so that its protection is seen without a long wait.
class ImpatientSandboxTest : protected EmptyContent, public SandboxCalls {
protected:
    ImpatientSandboxTest() : SandboxCalls(content.path(), {"--peer-patience", kShortPatience}) {}
};

/// Whether the process has ended, though no one may have reaped it yet.
inline bool hasEnded(int processId) {
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(processId) + "/stat").c_str(), "r");
    if (!stat)
        return true;
    char state = 0;
    const bool read = std::fscanf(stat, "%*d %*s %c", &state) == 1;
    std::fclose(stat);
    return !read || state == 'Z' || state == 'X';
}

/// The game's rules, on the sample content.
class SandboxRulesTest : public SandboxCalls {
protected:
    /// The outcome of a call: "response", or the error that it answers with.
    std::string outcomeOf(const char* controller, const char* action, HttpParams params = {}) {
        const Value content = call(controller, action, std::move(params)).at(0)["content"];
        const std::string error = content["error"] ? content["error"].text() : "response";
        // The client shows the error in its popup, as the text of that key.
        if (error != "response" && error.find(' ') == std::string::npos)
            EXPECT_NE(platform::TranslationEngine::GetInstance().localize(error), error) << "no text for " << error;
        return error;
    }

    /// What every player does at the start, and a few calls that touch no broken record.
    void expectPlayable() {
        EXPECT_EQ(outcomeOf("login", "login"), "response");
        EXPECT_EQ(outcomeOf("sync", "get", {{"classes", kClasses}}), "response");
        EXPECT_EQ(outcomeOf("city", "noop"), "response");
        EXPECT_EQ(outcomeOf("user", "accept_tou", {{"is_over_age", "1"}}), "response");
        EXPECT_EQ(outcomeOf("inventory", "purchase_item", {{"item_id", "101"}}), "response");
        EXPECT_EQ(outcomeOf("push", "get_user_prefs"), "response");
    }

    static constexpr const char* kClasses =
        R"(["user","empire","city","stats","building","citybuff","citybonus","CityResource","ExtraBuildingSlot"])";
};

} // namespace veldrane
