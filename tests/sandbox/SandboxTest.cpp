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

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <gmock/gmock.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

namespace veldrane {
namespace {

using namespace platform;
using testing::ElementsAre;

/// The port of one of the sandbox's addresses.
int portOf(const std::string& url) {
    const std::string authority = url.substr(0, url.find('/', url.find("//") + 2));
    return Value(authority.substr(authority.rfind(':') + 1)).integer();
}

/// A connection to the loopback port that sends `bytes`, or -1.
int openConnection(int port, std::string_view bytes = {}) {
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
bool closesBy(int socket, std::chrono::steady_clock::time_point deadline) {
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
constexpr const char* kShortPatience = "2";

/// The same, but the sandbox lets a silent peer go within seconds, so that its protection is seen without a long wait.
class ImpatientSandboxTest : protected EmptyContent, public SandboxCalls {
protected:
    ImpatientSandboxTest() : SandboxCalls(content.path(), {"--peer-patience", kShortPatience}) {}
};

TEST_F(SandboxTest, PlayersAndTheClockOutlastARestart) {
    const std::string token = startSession()["token"].text();
    sandbox.setRecords(1, {{"camp", {{"1", {{"name", "Ost"}}}}}});
    const double later = sandbox.advanceClock(86400);
    sandbox.restart();

    EXPECT_EQ(call("sync", "get").at(0)["content"]["reason"].text(), "session");
    EXPECT_EQ(startSession("a stranger")["session"]["user_id"].integer(), 2);
    EXPECT_EQ(startSession(token)["session"]["user_id"].integer(), 1);
    const Value answer = call("sync", "get", {{"classes", R"(["camp","unknown"])"}});
    EXPECT_EQ(deltasOf(answer.at(1)), R"({"camp":{"1":{"name":"Ost"}}})");
    EXPECT_GE(answer.at(0)["content"]["time"].number(), later);
}

TEST_F(SandboxTest, ADamagedCertificateOrKeyIsMadeAnewAndNamed) {
    const std::string folder = sandbox.configurationPath().substr(0, sandbox.configurationPath().rfind('/'));
    for (const char* file : {"certificate.pem", "key.pem"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(files::write(folder + "/" + file, "-----BEGIN CERTIFICATE-----\nspoilt\n"));
        sandbox.restart();
        EXPECT_TRUE(startSession()["session"]["user_id"].isNumber());
        EXPECT_THAT(sandbox.log(), testing::HasSubstr(std::string(file) + " holds no"));
    }
    EXPECT_THAT(sandbox.log(), testing::HasSubstr("made anew"));
}

TEST_F(SandboxTest, ASecondSandboxOnTheSameStateSaysSoAndPointsAtTheFirst) {
    const std::string program =
        std::filesystem::read_symlink("/proc/self/exe").replace_filename("veldrane_sandbox").string();
    const std::string folder = sandbox.configurationPath().substr(0, sandbox.configurationPath().rfind('/'));
    FILE* second = popen((program + " --state '" + folder + "' --content '" + content.path() + "' 2>&1").c_str(), "r");
    ASSERT_NE(second, nullptr);
    std::string output;
    for (int c = 0; (c = std::fgetc(second)) != EOF;)
        output += static_cast<char>(c);
    const int status = pclose(second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_NE(output.find("Another sandbox already serves " + folder), std::string::npos) << output;
    EXPECT_NE(output.find(sandbox.configurationPath() + "\n"), std::string::npos) << output;
    EXPECT_EQ(startSession()["session"]["user_id"], 1);
}

/// Whether the process has ended, though no one may have reaped it yet.
bool hasEnded(int processId) {
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(processId) + "/stat").c_str(), "r");
    if (!stat)
        return true;
    char state = 0;
    const bool read = std::fscanf(stat, "%*d %*s %c", &state) == 1;
    std::fclose(stat);
    return !read || state == 'Z' || state == 'X';
}

TEST_F(SandboxTest, ASandboxThatEndsWithItsParentEndsOnceTheParentHasGoneAndNoClientPlays) {
    const std::string program =
        std::filesystem::read_symlink("/proc/self/exe").replace_filename("veldrane_sandbox").string();
    const TemporaryDirectory state;
    const std::string output = state.path() + "/output";
    // The shell starts the sandbox, waits until it is ready, and ends.
    FILE* parent = popen(("'" + program + "' --state '" + state.path() + "/state' --content '" + content.path() +
                          "' --exit-with-parent >'" + output + "' 2>&1 & echo $!; while [ ! -s '" + output +
                          "' ]; do sleep 0.1; done")
                             .c_str(),
                         "r");
    ASSERT_NE(parent, nullptr);
    int processId = 0;
    ASSERT_EQ(std::fscanf(parent, "%d", &processId), 1);
    pclose(parent);
    EXPECT_FALSE(hasEnded(processId)) << "it does not end at once, as a client may still come back";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!hasEnded(processId) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(hasEnded(processId));
}

/// The controls move the clock, remake the kingdom and end the sandbox: only a program that can read the token in
/// the state folder reaches them, by POST, for this machine's own address and from no web page.
TEST_F(SandboxTest, TheControlsAnswerOnlyAPostWithTheTokenFromThisMachine) {
    const std::string folder = sandbox.configurationPath().substr(0, sandbox.configurationPath().rfind('/'));
    const std::string tokenPath = folder + "/control_token";
    ASSERT_TRUE(std::filesystem::exists(tokenPath));
    EXPECT_EQ(std::filesystem::status(tokenPath).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string token = files::read(tokenPath).value();
    EXPECT_GE(token.size(), 32u);

    const std::string url = sandbox.configuration()["sandbox_control"].text();
    const std::string host = url.substr(url.find("//") + 2, url.rfind('/') - url.find("//") - 2);
    const double before = sandbox.advanceClock(0);
    struct Case {
        const char* name;
        HttpMethod method;
        HttpParams headers;
        int status;
    };
    const Case cases[] = {
        {"a GET with the token", HttpMethod::Get, {{"Authorization", "Bearer " + token}}, 405},
        {"no token", HttpMethod::Post, {}, 401},
        {"a wrong token", HttpMethod::Post, {{"Authorization", "Bearer " + std::string(token.size(), '0')}}, 401},
        {"the token cut short", HttpMethod::Post, {{"Authorization", "Bearer " + token.substr(1)}}, 401},
        {"the token without its scheme", HttpMethod::Post, {{"Authorization", token}}, 401},
        {"a foreign host", HttpMethod::Post, {{"Authorization", "Bearer " + token}, {"Host", "rebound.example"}}, 403},
        {"a web page's origin",
         HttpMethod::Post,
         {{"Authorization", "Bearer " + token}, {"Origin", "http://pages.example"}},
         403},
        {"the origin of another port",
         HttpMethod::Post,
         {{"Authorization", "Bearer " + token}, {"Origin", "http://127.0.0.1:1"}},
         403},
        {"the token by POST", HttpMethod::Post, {{"Authorization", "Bearer " + token}}, 200},
        {"its own origin", HttpMethod::Post, {{"Authorization", "Bearer " + token}, {"Origin", "http://" + host}}, 200},
        {"its own name",
         HttpMethod::Post,
         {{"Authorization", "Bearer " + token}, {"Host", "localhost" + host.substr(host.rfind(':'))}},
         200},
    };
    const auto http = make<HttpClient>();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const HttpResponse answer = await([&](HttpHandler handler) {
            http->enqueueRequest(
                {.url = url + "clock", .params = {{"advance", "3600"}}, .method = each.method, .headers = each.headers},
                handler);
        });
        EXPECT_EQ(answer.statusCode, each.status) << answer.body;
    }
    // Only the three that got through moved the clock.
    EXPECT_NEAR(sandbox.advanceClock(0) - before, 3 * 3600, 60);
    EXPECT_THAT(sandbox.log(), testing::HasSubstr("The control token is missing or wrong"));

    // A start makes a new token, and the old one opens nothing.
    sandbox.restart();
    EXPECT_NE(files::read(tokenPath).value(), token);
    const HttpResponse stale = await([&](HttpHandler handler) {
        http->enqueueRequest({.url = sandbox.configuration()["sandbox_control"].text() + "clock",
                              .method = HttpMethod::Post,
                              .headers = {{"Authorization", "Bearer " + token}}},
                             handler);
    });
    EXPECT_EQ(stale.statusCode, 401);
}

/// A peer that sends nothing, or only a part of a request, or never begins its TLS handshake, holds its connection for
/// seconds, not for ever; and meanwhile the sandbox answers others.
TEST_F(ImpatientSandboxTest, AConnectionThatSendsNothingOrHalfARequestIsClosed) {
    const int plain = portOf(sandbox.configuration()["server"].text());
    const int secure = portOf(sandbox.configuration()["ssl_server"].text());
    const int control = portOf(sandbox.configuration()["sandbox_control"].text());
    struct Case {
        const char* name;
        int port;
        std::string bytes;
        int socket = -1;
    };
    Case cases[] = {
        {"nothing", plain, ""},
        {"half a head", plain, "POST /index.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-"},
        {"half a body", plain, "POST /index.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n_con"},
        {"no handshake", secure, ""},
        {"half a handshake", secure, std::string("\x16\x03\x01\x02\x00\x01", 6)},
        {"nothing to the controls", control, ""},
    };
    for (Case& each : cases)
        each.socket = openConnection(each.port, each.bytes);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(startSession()["session"]["user_id"].isNumber());
    for (Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_GE(each.socket, 0);
        EXPECT_TRUE(closesBy(each.socket, started + std::chrono::seconds(30)));
        close(each.socket);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
}

/// A WebSocket that says nothing, or whose hello names no session or role that the sandbox knows, holds its connection
/// for seconds, not for ever; one whose hello names a session stays.
TEST_F(ImpatientSandboxTest, AWebSocketThatSaysNothingOrNamesNoKnownSessionIsClosed) {
    const int secure = portOf(sandbox.configuration()["ssl_server"].text());
    const std::string key = startSession()["session"]["key"].text();
    ASSERT_FALSE(key.empty());
    const auto hello = [](const std::string& session) {
        return json::encode(Value::list({{{"type", "hello"}, {"content", {{"session", session}, {"ack", 0}}}}}));
    };
    struct Case {
        const char* name;
        const char* path;
        std::string hello;
        std::unique_ptr<RawWebSocket> socket;
    };
    Case cases[] = {
        {"silent real-time", "/realtime", ""},
        {"silent metrics", "/metrics", ""},
        {"an unknown session", "/realtime", hello("no-such-session")},
        {"not a hello", "/realtime", R"([{"type": "ack", "content": {"ack": 1}}])"},
        {"a wrong role", "/metrics", R"({"action": "hello", "appkey": "x", "role": "client", "secret": "x"})"},
    };
    for (Case& each : cases)
        each.socket = std::make_unique<RawWebSocket>(secure, each.path, each.hello);
    RawWebSocket known(secure, "/realtime", hello(key));
    const auto started = std::chrono::steady_clock::now();
    for (Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(each.socket->opened());
        EXPECT_TRUE(each.socket->closesBy(started + std::chrono::seconds(30)));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
    ASSERT_TRUE(known.opened());
    EXPECT_FALSE(known.closesBy(std::chrono::steady_clock::now() + std::chrono::seconds(3)));
}

/// Every client of this machine comes from one address: one program that holds as many connections as that address
/// may have, idle or silent, and opens new ones as the old are closed, does not shut the other clients out.
TEST_F(SandboxTest, ConnectionsHeldByOneProgramDoNotShutOutTheOtherClients) {
    const int plain = portOf(sandbox.configuration()["server"].text());
    const std::string request = "GET /none HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<int> held;
    // Half have asked once and idle between requests, as a pooled connection does; the others never say a thing.
    for (int count = 0; count < 600; ++count) {
        const int socket = openConnection(plain, count % 2 ? request : "");
        if (socket >= 0)
            held.push_back(socket);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; round < 3 && std::chrono::steady_clock::now() < deadline; ++round)
        for (int& socket : held)
            if (closesBy(socket, std::chrono::steady_clock::now())) {
                close(socket);
                socket = openConnection(plain);
            }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(startSession()["session"]["user_id"].isNumber());
    EXPECT_TRUE(answersWithin(sandbox.contentUrl("none"), std::chrono::seconds(5)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    for (const int socket : held)
        if (socket >= 0)
            close(socket);
}

/// A client on a loaded machine may not poll its connections for many seconds, between its connect and its TLS
/// handshake or in the middle of a request; the sandbox waits for it and answers.
TEST_F(SandboxTest, APeerThatIsSlowOverItsHandshakeOrItsRequestIsStillAnswered) {
    const int plain = portOf(sandbox.configuration()["server"].text());
    const int secure = portOf(sandbox.configuration()["ssl_server"].text());
    const std::string head = "GET /none HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const int silent = openConnection(plain);
    const int halfSent = openConnection(plain, head);
    const int beforeHandshake = openConnection(secure);
    ASSERT_GE(silent, 0);
    ASSERT_GE(halfSent, 0);
    ASSERT_GE(beforeHandshake, 0);
    // Longer than a client's frame ever takes on a machine with twice as much work as cores.
    std::this_thread::sleep_for(std::chrono::seconds(12));

    const auto answered = [](int socket, std::string_view rest) {
        if (send(socket, rest.data(), rest.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(rest.size()))
            return std::string("the connection was closed");
        pollfd watched{.fd = socket, .events = POLLIN};
        char bytes[64] = {};
        if (poll(&watched, 1, static_cast<int>(TestClient::kPatience * 1000)) != 1 ||
            recv(socket, bytes, sizeof bytes - 1, 0) <= 0)
            return std::string("no answer");
        return std::string(bytes).substr(0, 8);
    };
    EXPECT_EQ(answered(silent, head + "\r\n"), "HTTP/1.1");
    EXPECT_EQ(answered(halfSent, "\r\n"), "HTTP/1.1");
    close(silent);
    close(halfSent);

    // A handshake on a connection that the sandbox has closed writes to it, which must fail the test, not end it.
    const auto usualPipeHandling = std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* tls = SSL_CTX_new(TLS_client_method());
    SSL* session = SSL_new(tls);
    SSL_set_fd(session, beforeHandshake);
    EXPECT_EQ(SSL_connect(session), 1) << "the handshake after a pause";
    SSL_free(session);
    SSL_CTX_free(tls);
    close(beforeHandshake);
    std::signal(SIGPIPE, usualPipeHandling);
}

/// A sandbox told to end while it still serves connections lets them go and ends cleanly.
TEST_F(SandboxTest, EndsCleanlyWhileItStillServesConnections) {
    const int socket = openConnection(portOf(sandbox.configuration()["server"].text()),
                                      "POST /index.php HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    ASSERT_GE(socket, 0);
    // An answer on another connection comes after the first has been taken in.
    EXPECT_TRUE(startSession()["session"]["user_id"].isNumber());
    sandbox.stop();
    close(socket);
    EXPECT_THAT(sandbox.log(), testing::Not(testing::HasSubstr("AddressSanitizer")));
}

/// One peer that opens connections without end gets its share of them; the others are closed as they come, and once
/// it lets go the sandbox takes connections again.
TEST_F(SandboxTest, APeerThatFloodsTheSandboxWithConnectionsGetsItsShare) {
    const int plain = portOf(sandbox.configuration()["server"].text());
    std::vector<int> sockets;
    for (int count = 0; count < 700; ++count)
        sockets.push_back(openConnection(plain));
    // Well within the time that the sandbox gives the connections that it keeps to send their first request.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t closed = 0;
    for (const int socket : sockets)
        closed += socket < 0 || closesBy(socket, deadline);
    // The test's own client holds a few of the peer's share, and may have given way to the newer ones.
    EXPECT_GE(closed, 700u - 512u - 8u);
    EXPECT_LE(closed, 700u - 500u);
    for (const int socket : sockets)
        close(socket);
    EXPECT_TRUE(answersWithin(sandbox.contentUrl("none"), std::chrono::seconds(10)));
    EXPECT_THAT(sandbox.log(), testing::HasSubstr("Turned away"));
}

/// With its descriptors nearly used up by idle connections, the sandbox neither spins nor stops answering: it takes no
/// more than it can hold, and answers again once the idle ones are closed.
TEST_F(SandboxTest, ASandboxShortOfDescriptorsAnswersAgainOnceIdleConnectionsAreClosed) {
    rlimit usual{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
    rlimit scarce = usual;
    scarce.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &scarce), 0);
    std::optional<SandboxProcess> crowded;
    try {
        crowded.emplace(content.path(), std::vector<std::string>{"--peer-patience", kShortPatience});
    } catch (...) {
        setrlimit(RLIMIT_NOFILE, &usual);
        throw;
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);

    const int plain = portOf(crowded->configuration()["server"].text());
    std::vector<int> idle;
    for (int count = 0; count < 400; ++count)
        idle.push_back(openConnection(plain));
    const auto started = std::chrono::steady_clock::now();
    const std::string server = crowded->configuration()["server"].text();
    EXPECT_TRUE(answersWithin(server.substr(0, server.rfind('/')) + "/none", std::chrono::seconds(30)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
    for (const int socket : idle)
        close(socket);
    EXPECT_THAT(crowded->log(), testing::Not(testing::HasSubstr("Too many open files")));
}

/// Every port of the sandbox answers on loopback alone: a socket bound to any address would take a call to another
/// loopback address too.
TEST_F(SandboxTest, ListensOnLoopbackOnly) {
    const auto connects = [](const char* address, int port) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, address, &where.sin_addr);
        const bool connected = connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
        close(socket);
        return connected;
    };
    for (const char* key : {"server", "ssl_server", "sandbox_control"}) {
        const std::string url = sandbox.configuration()[key].text();
        const std::string authority = url.substr(0, url.find('/', url.find("//") + 2));
        const int port = Value(authority.substr(authority.rfind(':') + 1)).integer();
        SCOPED_TRACE(url);
        EXPECT_TRUE(connects("127.0.0.1", port));
        EXPECT_FALSE(connects("127.0.0.2", port));
    }
}

/// A refusal cuts every connection, those that arrive while it takes effect too: one left open would carry kept-alive
/// requests through it.
TEST_F(SandboxTest, ARefusalCutsTheConnectionsThatArriveWhileItTakesEffect) {
    const std::string url = sandbox.configuration()["server"].text();
    const std::string authority = url.substr(0, url.find('/', url.find("//") + 2));
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(Value(authority.substr(authority.rfind(':') + 1)).integer()));
    inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);

    // The caller goes on until a connection is turned away; on a busy machine that may be many connections later, but
    // never long after the refusal has taken effect.
    std::vector<int> sockets;
    std::atomic<std::size_t> connected = 0;
    std::atomic<bool> turnedAway = false;
    const auto callerDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::thread caller([&] {
        while (sockets.size() < 10'000 && std::chrono::steady_clock::now() < callerDeadline) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            if (connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
                close(socket);
                turnedAway = true;
                return;
            }
            sockets.push_back(socket);
            ++connected;
        }
    });
    while (connected < 20)
        std::this_thread::yield();
    sandbox.refuse();
    caller.join();
    EXPECT_TRUE(turnedAway) << "still taking connections after " << sockets.size();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::size_t open = 0;
    for (const int socket : sockets) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{.fd = socket, .events = POLLIN};
        char byte = 0;
        if (poll(&watched, 1, static_cast<int>(std::max<long>(0, left.count()))) != 1 || recv(socket, &byte, 1, 0) > 0)
            ++open;
        close(socket);
    }
    EXPECT_EQ(open, 0u) << "of " << sockets.size();
    sandbox.refuse(false);
    EXPECT_TRUE(startSession()["session"]["user_id"].isNumber());
}

TEST_F(SandboxTest, DeltasNameWhatChangedAndStayUntilAcknowledged) {
    startSession();
    sandbox.setRecords(1, {{"tent", {{"1.1", {{"level", 1}, {"ends", 5}}}, {"1.2", {{"level", 1}}}}}});
    sandbox.setRecords(1, {{"tent", {{"1.1", {{"level", 2}}}}}});
    const Value fetched = call("sync", "get", {{"classes", R"(["tent"])"}, {"_ack", "1"}});
    EXPECT_EQ(deltasOf(fetched.at(1)), R"({"tent":{"1.1":{"level":2,"ends":5}}})");

    sandbox.setRecords(1, {{"tent", {{"1.1", {{"level", 2}, {"ends", false}}}, {"1.2", false}}}});
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Value answer = call("ping", "time", {{"_ack", "3"}});
        EXPECT_EQ(answer.size(), 2u);
        EXPECT_EQ(deltasOf(answer.at(1)), R"({"tent":{"1.1":{"ends":false},"1.2":false}})");
    }
    EXPECT_EQ(call("ping", "time", {{"_ack", "4"}}).size(), 1u);
}

/// Spoilt answers from one seed are alike, and a spoilt answer is still a JSON list without a number that is not
/// finite.
TEST_F(SandboxTest, AMutationSpoilsAsManyAnswersAsAskedAndTheSameWayForTheSameSeed) {
    startSession();
    sandbox.setRecords(1, {{"tent", {{"1.1", {{"level", 2}, {"name", "Ost"}, {"tags", Value::list({1, "a"})}}}}}});
    int acknowledged = 1;
    // Only the clock and the number of the message differ between two honest fetches.
    const auto fetch = [&] {
        const Value answer = call("sync", "get", {{"classes", R"(["tent"])"}, {"_ack", std::to_string(acknowledged)}});
        const double now = sandbox.advanceClock(0);
        std::function<void(const Value&)> check = [&](const Value& value) {
            for (const Value& item : value.items())
                check(item);
            for (const auto& [name, field] : value.fields()) {
                EXPECT_TRUE(!field.isNumber() || std::isfinite(field.number())) << name;
                check(field);
            }
        };
        check(answer);
        for (const Value& message : answer.items()) {
            if (message["seq"] == acknowledged + 1)
                Value(message).set("seq", {});
            if (const Value content = message["content"]; std::abs(content["time"].number() - now) < 60)
                Value(content).set("time", {});
        }
        ++acknowledged;
        return json::encode(answer);
    };

    const std::string honest = fetch();
    int spoilt = 0;
    for (int seed = 1; seed <= 10; ++seed) {
        std::string first;
        for (int attempt = 0; attempt < 2; ++attempt) {
            sandbox.mutate({.seed = seed, .match = "sync/", .count = 1});
            const std::string answer = fetch();
            EXPECT_EQ(answer, attempt == 0 ? (first = answer) : first) << seed;
            EXPECT_EQ(fetch(), honest) << "only one answer is spoilt";
        }
        spoilt += first != honest;
    }
    EXPECT_GE(spoilt, 7);
    sandbox.mutate({.seed = 1, .match = "moon/"});
    EXPECT_EQ(fetch(), honest);
    sandbox.reset();
}

TEST_F(SandboxTest, RefusalsSayWhatIsWrong) {
    const auto errorOf = [this](const char* controller, const char* action, HttpParams params = {}) {
        return call(controller, action, params).at(0)["content"]["error"].text();
    };
    EXPECT_EQ(errorOf("sync", "get"), "Missing _session param");
    startSession();
    EXPECT_EQ(errorOf("moon", "land"), "The sandbox has no rule for moon/land");
    EXPECT_NE(sandbox.log().find("No rule for moon/land"), std::string::npos);
    EXPECT_EQ(errorOf("sync", "get"), "Missing classes param");
    EXPECT_EQ(errorOf("sync", "get", {{"classes", "["}}), "Malformed classes param");
}

TEST_F(SandboxTest, TheClientHearsEachEventOnceAcrossAnOutageUntilItsSessionEnds) {
    const double later = sandbox.advanceClock(3600);
    const std::string token = startSession()["token"].text();
    logIn();
    EXPECT_TRUE(ZREnv::IsDev());
    EXPECT_NEAR(Clock::GetInstance().getServerTime(), later, 60);

    std::vector<int> heard;
    const Connection observer = RTE::addObserver("E", [&](auto&, const Value& n) { heard.push_back(n.integer()); });
    sandbox.pushEvent(1, "E", 1);
    ASSERT_TRUE(client.runUntil([&] { return heard.size() == 1; }));
    sandbox.refuse();
    sandbox.pushEvent(1, "E", 2);
    sandbox.refuse(false);
    ASSERT_TRUE(client.runUntil([&] { return heard.size() == 2; }));
    EXPECT_THAT(heard, ElementsAre(1, 2));

    EXPECT_FALSE(client.logged(api->getSessionKey()));
    startSession(token);
    EXPECT_TRUE(client.runUntil([] { return !NetSession::IsLoggedIn(); }));
}

TEST_F(SandboxTest, KeepsPreferencesAndHandsOutCredentialsForRegisteredAccounts) {
    const std::string token = startSession()["token"].text();
    const auto dataOf = [this](const char* controller, const char* action, HttpParams params = {}) {
        return call(controller, action, params).at(0)["content"]["data"];
    };
    EXPECT_EQ(dataOf("push", "get_user_prefs")["notify"]["timers"], 4);
    dataOf("push", "set_user_prefs", {{"push_prefs", R"({"notify":{"timers":0}})"}});
    EXPECT_EQ(json::encode(dataOf("push", "get_user_prefs")), R"({"notify":{"timers":0}})");
    EXPECT_EQ(call("push", "set_user_prefs", {{"push_prefs", R"({"notify":[]})"}}).at(0)["content"]["error"],
              "push_prefs_invalid");

    const Value set = call("settings", "set", {{"type_id", "9"}, {"settings", "false"}});
    EXPECT_EQ(deltasOf(set.at(1)), R"({"SyncedSettings":{"9":{"type_id":9,"settings":false}}})");

    EXPECT_EQ(dataOf("qdaccount", "is_email_confirmed"), 0);
    EXPECT_EQ(dataOf("qelqdaccount", "register_with_email", {{"email_address", "nobody"}, {"password", "long-enough"}}),
              "failed");
    EXPECT_EQ(dataOf("qelqdaccount", "register_with_email",
                     {{"email_address", "a@example.org"}, {"password", "long-enough"}})["email_address"],
              "a@example.org");
    const std::string credential = dataOf("qdaccount", "is_email_confirmed")["token"].text();
    ASSERT_FALSE(credential.empty());
    EXPECT_EQ(dataOf("account", "get_linked_accounts")["user_data"].size(), 0u);

    // The credential names the player wherever it comes from; the installation's token alone makes a new one.
    const ApiCall withCredential{
        "game_session", "start", {{"token", ""}, {"credential_json", R"({"token":")" + credential + R"("})"}}};
    const Value started =
        json::decode(await([&](HttpHandler handler) { api->loginRequest(withCredential, handler); }).body).value();
    EXPECT_EQ(started["session"]["user_id"].integer(), 1);
    EXPECT_EQ(startSession("a stranger")["session"]["user_id"].integer(), 2);
    EXPECT_EQ(startSession(token)["session"]["user_id"].integer(), 1);
}

TEST_F(SandboxTest, TheRealTimeChannelChecksTheCertificateAndItsName) {
    const std::string url = sandbox.configuration()["ssl_server"].text();
    const std::string port = url.substr(url.rfind(':'), url.rfind('/') - url.rfind(':'));
    Net::connect("wss://localhost" + port + "/realtime");
    EXPECT_TRUE(client.runUntil([&] { return client.countLogged("certificate verify failed") == 1; }));
    NetworkEngine::GetInstance().settings.trustedCertificate.clear();
    Net::connect("wss://127.0.0.1" + port + "/realtime");
    EXPECT_TRUE(client.runUntil([&] { return client.countLogged("certificate verify failed") == 2; }));
}

TEST_F(SandboxTest, TheManifestFollowsTheContent) {
    files::write(content.path() + "/a.txt", "one");
    const Value before = call("asset", "manifest")["server_manifests"].at(0);
    files::write(content.path() + "/a.txt", "three");
    const Value manifest = call("asset", "manifest")["server_manifests"].at(0);
    EXPECT_NE(manifest["hash"].text(), before["hash"].text());

    const std::string url = manifest["url"].text();
    const std::string hash = sha256Hex("three");
    EXPECT_EQ(json::encode(json::decode(get(url + ".json").body).value()["files"]),
              R"([{"path":"a.txt","group":"essential","size":5,"hash":")" + hash + "\"}]");
    using namespace std::string_literals;
    const std::string entries = "\1\0\0\0\5\0a.txt\11\0essential\5\0\0\0\0\0\0\0"s + hash;
    EXPECT_EQ(get(url + ".bin").body, "VMAN\1\0\0\0"s + entries);
    EXPECT_EQ(get(url + ".bin.patch").body, "VMPT\1\0\0\0"s + std::string(64, '0') + "\0\0\0\0"s + entries);

    const std::string folderName = content.path().substr(content.path().rfind('/') + 1);
    EXPECT_EQ(get(sandbox.contentUrl("") + "..%2F" + folderName + "%2Fa.txt").statusCode, 404);
}

TEST_F(SandboxTest, MetricsArePublishedAndReplayedToSubscribers) {
    sandbox.amend("game_session/start", {{"patch", "W10="}});
    const Value answer = startSession();
    EXPECT_EQ(answer["patch"].text(), "W10=");
    const Value keys = answer["kavrin_metrics"];
    MessengerOptions options{.endpoint = keys["endpoint"].text(),
                             .appKey = keys["appkey"].text(),
                             .publishChannel = "metrics",
                             .roleName = keys["role_name"].text(),
                             .roleSecret = keys["role_secret"].text()};
    const auto publisher = make<ChannelMessenger>(options);
    publisher->initialize();
    publisher->send("one");
    publisher->send("two", true);
    ASSERT_TRUE(client.runUntil([&] { return sandbox.metrics().size() == 2; }));

    options.subscribeChannel = "metrics";
    options.history = 1;
    const auto subscriber = make<ChannelMessenger>(options);
    std::vector<std::string> heard;
    const Connection listener = subscriber->messageReceived.connect([&](auto& message) { heard.push_back(message); });
    subscriber->initialize();
    subscriber->send("three");
    ASSERT_TRUE(client.runUntil([&] { return subscriber->poll(), heard.size() == 2; }));
    EXPECT_THAT(heard, ElementsAre("two", "three"));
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

TEST_F(SandboxRulesTest, ARecordThatTheRulesCannotReadFailsOnlyTheCallsThatNeedIt) {
    struct BrokenRecord {
        const char* what;
        Value deltas;
        /// A call that needs the record, and the error that it answers with.
        const char* action;
        HttpParams params;
        const char* error;
    };
    const BrokenRecord broken[] = {
        {"a building of no known kind",
         {{"building", {{"1.30", {{"building_id", 9999}, {"level", 1}}}}}},
         "upgrade",
         {{"slot_id", "30"}},
         "building_error_unknown"},
        {"unknown work that has ended",
         {{"building", {{"1.31", {{"building_id", 9999}, {"level", 2}, {"action", "upgrade"}, {"ends", 1}}}}}},
         "upgrade",
         {{"slot_id", "31"}},
         "building_error_unknown"},
        {"a kind of another type",
         {{"building", {{"1.32", {{"building_id", "farm"}, {"level", {{"a", 1}}}}}}}},
         "upgrade",
         {{"slot_id", "32"}},
         "building_error_empty_slot"},
        {"a level past the sheet",
         {{"building", {{"1.33", {{"building_id", 3}, {"level", 1e300}}}}}},
         "upgrade",
         {{"slot_id", "33"}},
         "building_error_top_level"},
        {"a buff of no known kind",
         {{"citybuff", {{"1.77", {{"buff_id", 4242}, {"end_time", 1e12}}}}}},
         "cancel",
         {{"slot_id", "77"}},
         "building_error_no_work"},
        {"a plot of no known slot",
         {{"ExtraBuildingSlot", {{"x", {{"type", 0}}}, {"1.999", {{"type", 0}}}}}},
         "cancel",
         {{"slot_id", "999"}},
         "building_error_no_work"},
    };
    startSession();
    for (const BrokenRecord& record : broken) {
        SCOPED_TRACE(record.what);
        sandbox.setRecords(1, record.deltas);
        expectPlayable();
        EXPECT_EQ(outcomeOf("city", record.action, record.params), record.error);
    }

    // Calls that name what the content lacks are told so in words that the client can show.
    EXPECT_EQ(outcomeOf("city", "build", {{"slot_id", "24"}, {"building_id", "9999"}}), "building_error_unknown");
    EXPECT_EQ(outcomeOf("city", "build", {{"slot_id", "9999"}, {"building_id", "3"}}), "building_error_wrong_slot");
    EXPECT_EQ(outcomeOf("inventory", "purchase_item", {{"item_id", "1e300"}}), "Malformed item_id param");
    EXPECT_EQ(outcomeOf("inventory", "purchase_item", {{"item_id", "999999"}}), "store_invalid_item");
    EXPECT_EQ(outcomeOf("sync", "get", {{"classes", R"({"a": 1})"}}), "Malformed classes param");
    EXPECT_NE(sandbox.log().find("No Building with id 9999"), std::string::npos);
    EXPECT_EQ(outcomeOf("account", "create_linked_account"), "account_not_registered");
    EXPECT_EQ(outcomeOf("account", "login_linked_account"), "account_not_linked");
    EXPECT_EQ(outcomeOf("push", "set_user_prefs", {{"push_prefs", R"({"notify": []})"}}), "push_prefs_invalid");

    // Records that the player needs and has lost are made anew.
    sandbox.setRecords(1, {{"user", {{"1", false}}}, {"stats", {{"1", false}}}, {"city", {{"1", false}}}});
    EXPECT_EQ(outcomeOf("login", "login"), "response");
    EXPECT_EQ(outcomeOf("user", "accept_tou", {{"is_over_age", "1"}}), "response");
    EXPECT_EQ(outcomeOf("inventory", "purchase_item", {{"item_id", "101"}}), "not_enough_favor");
    const Value records = sandbox.savedPlayer(1)["records"];
    EXPECT_EQ(records["stats"]["1"]["login_count"].integer(), 1);
    EXPECT_TRUE(records["user"]["1"]["tou_response_ts"].isNumber());
}

/// A kill at each write of a short play, as a crash test does it: after a restart the database is whole, every player
/// and the kingdom load, and a fetch gives every record as the sandbox saved it.
TEST_F(SandboxRulesTest, AKillAtAnyWriteLeavesTheDatabaseWholeAndAFetchInStep) {
    const std::string token = startSession()["token"].text();
    sandbox.kingdom({{"paused", true}});
    const std::vector<std::function<void()>> play = {
        [&] { call("city", "upgrade", {{"slot_id", "21"}}); },
        [&] { sandbox.kingdom({{"act", 0}}); },
        [&] { sandbox.setRecords(1, {{"camp", {{"1", {{"fires", 2}}}}}}); },
        [&] { startSession("a newcomer"); },
        [&] { sandbox.advanceClock(600); },
    };
    int kills = 0;
    for (int write = 1; write < 1000; ++write) {
        SCOPED_TRACE(write);
        sandbox.dieAtWrite(write);
        for (const auto& step : play) {
            if (!sandbox.isRunning())
                break;
            try {
                step();
            } catch (const std::exception&) {
                // The control that was under way when the sandbox died.
            }
        }
        if (sandbox.isRunning())
            break;
        ++kills;
        sandbox.restart();

        {
            SqlDatabase database(sandbox.databasePath());
            ASSERT_TRUE(database.open());
            EXPECT_EQ(database.query("PRAGMA integrity_check").value().at(0).at(0), "ok");
        }
        EXPECT_EQ(sandbox.kingdom()["bots"], 30);
        for (int id = 1; sandbox.savedPlayer(id).isPresent(); ++id)
            EXPECT_TRUE(sandbox.savedPlayer(id)["records"]["city"]["1"]["map"].isTable()) << id;
        EXPECT_TRUE(sandbox.savedPlayer(sandbox::GameServer::kFirstBotId)["records"]["building"].isTable());

        ASSERT_EQ(startSession(token)["session"]["user_id"], 1);
        const Value answer = call("sync", "get", {{"classes", kClasses}, {"_ack", "0"}});
        const Value saved = sandbox.savedPlayer(1)["records"];
        Value fetched = Value::map();
        for (const Value& message : answer.items()) {
            for (const auto& [classKey, records] : message["content"]["data"].fields()) {
                Value ofClass = fetched[classKey];
                if (message["type"] == "sync" && !ofClass.isTable())
                    fetched.set(classKey, ofClass = Value::map());
                for (const auto& [key, record] : records.fields())
                    if (record && message["type"] == "sync")
                        ofClass.set(key, record);
            }
        }
        for (const Value& classKey : json::decode(kClasses).value().items()) {
            const Value inFetch = fetched[classKey.text()].isTable() ? fetched[classKey.text()] : Value::map();
            const Value inSave = saved[classKey.text()].isTable() ? saved[classKey.text()] : Value::map();
            EXPECT_TRUE(deepEqual(inFetch, inSave)) << classKey.text() << json::encode(inFetch) << json::encode(inSave);
        }
    }
    EXPECT_GE(kills, 20);
    EXPECT_LT(kills, 999);
}

TEST_F(SandboxRulesTest, ABrokenPlayerFileIsSetAsideAndBrokenRecordsAreLeftOut) {
    const std::string token = startSession()["token"].text();
    const std::string otherToken = startSession("another")["token"].text();
    Value first = sandbox.savedPlayer(1);
    Value(first).set("is_bot", {});
    // Players saved as files by an older sandbox are read into a new database.
    sandbox.stop();
    for (const char* suffix : {"", "-wal", "-shm"})
        files::remove(sandbox.databasePath() + suffix);
    files::createDirectory(sandbox.playerPath(1).substr(0, sandbox.playerPath(1).rfind('/')));
    Value(first["records"]).set("building", 7);
    Value(first["records"]["city"]).set("1", "Ashford");
    Value(first["records"]).set("city", {{"2", Value::list({1, 2})}});
    Value(first["notes"]["resource_rates"]).set("cur_gone", {{"income", 1}, {"cap", 1}});
    files::write(sandbox.playerPath(1), json::encode(first));
    files::write(sandbox.playerPath(2), "{\"records\": ");
    sandbox.restart();

    EXPECT_EQ(startSession(token)["session"]["user_id"].integer(), 1);
    expectPlayable();
    const Value records = sandbox.savedPlayer(1)["records"];
    EXPECT_FALSE(records["city"]["2"].isPresent());
    EXPECT_TRUE(records["city"]["1"]["last_catchup_ts"].isNumber());
    EXPECT_FALSE(records["building"].isPresent());

    // The player that could not be read keeps its file; its token now names a new player with an id of its own.
    EXPECT_EQ(files::read(sandbox.playerPath(2) + ".broken"), "{\"records\": ");
    EXPECT_EQ(startSession(otherToken)["session"]["user_id"].integer(), 3);
    expectPlayable();
    EXPECT_NE(sandbox.log().find("Set player 2 aside"), std::string::npos);
}

} // namespace
} // namespace veldrane
