#include "support/SandboxCalls.h"

// The sandbox's process and connections: restarts, certificates, controls, idle, slow and flooding peers.

namespace veldrane {
namespace {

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

} // namespace
} // namespace veldrane
