/*
 * Drives the running game through its automation service over a loopback socket, as an outside
 * script would, and compares the answers with the game's own state. A test starts a Journey whose
 * arguments switch the service on, waits for the game to be reached, and only then connects a
 * Driver to the port that the service reports. The Driver sends one request, then waits for the
 * answer inside the client's runUntil, polling the socket without blocking. Commands and taps
 * change the same scene, camera and session objects that the test reads directly, so several
 * checks need a frame or a further wait first.
 */
#include "base/Json.h"
#include "framework/data/User.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/world/WorldScene.h"
#include "platform/device/Digest.h"
#include "platform/devtools/AutomationServer.h"
#include "platform/gfx/Image.h"
#include "platform/net/ApiSession.h"
#include "support/Journey.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veldrane {
namespace {

constexpr std::string_view kToken = "driver-token-for-the-test";

/// A test driver on the same machine: one JSON request a line, one answer a line.
class Driver {
public:
    // A failed connection is only recorded in connected, which a test can assert; gtest's ASSERT
    // macros cannot be used in a constructor.
    Driver(TestClient& client, int port) : _client(client) {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        connected = ::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Driver() { ::close(_socket); }

    /// The answer, or absent when none came or the service hung up.
    Value ask(Value request, std::string_view token = kToken) {
        // The token is put on here, so call() and the tests state only the type and its payload. A
        // request with another token has to go through ask(), since call() passes none.
        request.set("token"_k, token);
        const std::string line = json::encode(request) + "\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end
        // the whole test process. A partly sent line counts as no answer.
        if (::send(_socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return {};
        // Kept outside the lambda, because an answer may arrive in pieces or exceed the buffer,
        // and each poll appends what has come so far.
        std::string received;
        const bool answered = _client.runUntil([&] {
            char buffer[65536];
            // With MSG_DONTWAIT an empty socket gives -1 at once; the condition then stays false
            // and runUntil goes on to the next try.
            const ssize_t count = ::recv(_socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count > 0)
                received.append(buffer, static_cast<std::size_t>(count));
            // A count of 0 means the other side closed the connection, so the wait ends there
            // without running out its time.
            return count == 0 || received.find('\n') != std::string::npos;
        });
        // A hang-up ends the wait successfully too, so the empty text has to be told apart here.
        if (!answered || received.empty())
            return {};
        // Anything after the first newline is dropped, so each request must have its answer before
        // the next is sent. Text that is not JSON becomes an absent value.
        return json::decode(received.substr(0, received.find('\n'))).value_or(Value());
    }

    // Arguments go by position in a list. The whole answer is returned, and the tests read its
    // "answer" field as text, even for "true", "false" and "nil".
    Value call(std::string_view function, Value arguments = Value::list()) {
        return ask({{"type", "call"}, {"function", function}, {"arguments", arguments}});
    }

    bool connected = false;

private:
    // Not owned: the client must outlive the driver, which holds because each test declares its
    // Journey first.
    TestClient& _client;
    int _socket = -1;
};

// Each setting is a "-u" followed by key=value. The secret carries its own quotes to be a string,
// unlike the bare true and 0. The port is set to 0, so tests must ask the service which one is in
// use.
std::vector<std::string> automationArguments() {
    return {"-u", "enable_automation_service=true",
            "-u", "automation_service_port=0",
            "-u", "automation_service_secret=\"" + std::string(kToken) + "\""};
}

TEST(AutomationJourney, ADriverReadsTapsMovesTheCityAndTakesAScreenshot) {
    Journey journey(automationArguments());
    ASSERT_TRUE(journey.reachGame());
    const int port = platform::AutomationServer::GetInstance().port();
    ASSERT_GT(port, 0);

    Driver driver(journey.client, port);
    ASSERT_TRUE(driver.connected);
    EXPECT_EQ(driver.call("dummy")["answer"_k].text(), "hello");

    // A text of the screen, read by its element id.
    const Value power = driver.call("getElemValById", Value::list({"empire_power"}));
    EXPECT_EQ(power["answer"_k].text(), journey.screen.text("empire_power"));
    EXPECT_NE(driver.call("getCurrentCityLocation")["answer"_k].text().find("\"province_id\""), std::string::npos);

    // The camera goes above the stronghold.
    const Ref<CityScene> city = CityScene::GetInstance();
    ASSERT_TRUE(city);
    const Vector3f before = city->getCamera()->getPosition();
    // The command's args are themselves JSON text inside the JSON request, hence the separate
    // encode.
    const Value moved = driver.ask({{"type", "command"},
                                    {"command", "city/goto_building"},
                                    {"args", json::encode(Value{{"slot", 1}, {"zoom", 1.5}})}});
    EXPECT_TRUE(moved["ok"_k].truthy());
    // The camera is compared only after a frame has run since the command.
    journey.client.frame();
    EXPECT_NE(city->getCamera()->getPosition(), before);

    // The screen as the player sees it.
    const Value shot = driver.ask({{"type", "screenshot"}});
    // The image travels as base64 text within the one-line JSON answer. Decoding and PNG parsing
    // can each come back empty, so both are asserted before use.
    const std::optional<std::string> png = platform::base64Decode(shot["png"_k].view());
    ASSERT_TRUE(png);
    const std::optional<gfx::Image> image = gfx::Image::FromPng(*png);
    ASSERT_TRUE(image);
    EXPECT_GT(image->width(), 0);

    // A tap by automation id leaves the city for the world map; the city's command is gone with it.
    EXPECT_EQ(driver.call("clickOnElement", Value::list({"nav_scene"}))["answer"_k].text(), "true");
    // The tap's "true" does not mean that the new scene is active yet, so the scene name is
    // awaited.
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == std::optional<std::string>("Field"); }));
    EXPECT_EQ(driver.call("clickOnElement", Value::list({"no.such.id"}))["answer"_k].text(), "false");
    EXPECT_EQ(driver.call("getElementCoordsForOnClick", Value::list({"no.such.id"}))["answer"_k].text(), "nil");

    const Value tracked =
        driver.ask({{"type", "command"}, {"command", "check_tracked_object"}, {"args", R"({"name":"nothing"})"}});
    // Comparing the encoded text pins the whole result: an additional field would fail as well.
    EXPECT_EQ(json::encode(tracked["result"_k]), R"({"exists":false})");
}

/// A driver reads what a test script needs of the city, the player and the device, moves the city's camera to a slot,
/// and moves the world map to a place and on through its shown tiles.
TEST(AutomationJourney, ADriverReadsTheCityThePlayerAndTheWorldMapAndMovesTheirCameras) {
    Journey journey(automationArguments());
    ASSERT_TRUE(journey.reachGame());
    // Both the scene and the city's data are needed, as each is dereferenced further down.
    ASSERT_TRUE(journey.client.runUntil([] { return CityScene::GetInstance() && City::current(); }));
    Driver driver(journey.client, platform::AutomationServer::GetInstance().port());
    ASSERT_TRUE(driver.connected);

    const std::string buildings = driver.call("getCityBuildings")["answer"_k].text();
    EXPECT_NE(buildings.find(','), std::string::npos) << "the asset of each shown building: " << buildings;
    const Ref<CityScene> city = CityScene::GetInstance();
    const Vector3f before = city->getCamera()->getPosition();
    const std::string slot = driver.call("moveToCellByID", Value::list({2}))["answer"_k].text();
    EXPECT_NE(slot, "nil") << "slot 2 holds a building, whose place on the screen is answered";
    EXPECT_NE(slot.find('x'), std::string::npos) << slot;
    journey.client.frame();
    EXPECT_NE(city->getCamera()->getPosition(), before);
    EXPECT_EQ(driver.call("isTutorialActive")["answer"_k].text(), "false");
    EXPECT_EQ(driver.call("getFakeMarchTime")["answer"_k].text(), "nil") << "no lesson world shows";
    EXPECT_EQ(driver.call("getTutorialSlicesAmountLeft")["answer"_k].text(), "0");
    // Two absent coordinates are each written as nil around the joining x, so finding an x alone
    // does not prove a place.
    EXPECT_EQ(driver.call("getTutorialWorldMapCampCoords")["answer"_k].text(), "nilxnil");
    // Outside a lesson, nothing is highlighted and no building is under way, so there is nothing to tap.
    EXPECT_EQ(driver.call("getTutorialElemToClickOn")["answer"_k].text(), "nil");
    const std::string button = driver.call("getElementCoordsForOnClick", Value::list({"nav_scene"}))["answer"_k].text();
    EXPECT_NE(button.find('x'), std::string::npos) << "the centre of the map button, in points: " << button;
    EXPECT_EQ(driver.call("sleep", Value::list({0}))["answer"_k].text(), "");

    // The answer is JSON held as text, so it is decoded a second time.
    const Value user = json::decode(driver.call("getUserInfo")["answer"_k].text()).value_or(Value());
    EXPECT_EQ(user["favor"_k].text(), std::to_string(User::current()->favor()));
    EXPECT_EQ(driver.call("getServer")["answer"_k].text(), ZRConfig::get("server"_k).text("nil"));
    EXPECT_FALSE(driver.call("getUDID")["answer"_k].text().empty());
    const std::string session = driver.call("getSession")["answer"_k].text();
    EXPECT_FALSE(session.empty());
    EXPECT_EQ(session, NetSession::GetCurrent().getApiSession().getSessionKey()) << "the game session in use";
    // strtod leaves end at the first character it could not read, so the text is a number only if
    // end reaches its size: "59.8" stops at 4 of 4, "59.8fps" at 4 of 7. Empty text would pass
    // that comparison and is excluded first.
    const auto numeric = [](const std::string& text) {
        char* end = nullptr;
        std::strtod(text.c_str(), &end);
        return !text.empty() && end == text.c_str() + text.size();
    };
    EXPECT_TRUE(numeric(driver.call("getMemory")["answer"_k].text()));
    EXPECT_TRUE(numeric(driver.call("getFPS")["answer"_k].text()));
    const std::string images = driver.call("getInnerRMLForElemtsWithTag", Value::list({"img"}))["answer"_k].text();
    EXPECT_EQ(images.substr(0, 1), "|") << "the inner markup of each image, one after another";
    EXPECT_EQ(driver.call("getTableViewCellsAIds")["answer"_k].text(), "false");
    const Value snapshot = driver.ask({{"type", "snapshot"}});
    EXPECT_TRUE(snapshot["ok"_k].truthy());

    EXPECT_EQ(driver.call("clickOnElement", Value::list({"nav_scene"}))["answer"_k].text(), "true");
    // The active scene name alone is not enough here, because the world's location is read next.
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->isReady() &&
               SceneManager::GetInstance().getActiveSceneName() == std::optional<std::string>("Field");
    }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    EXPECT_EQ(driver.call("getMyChunkID")["answer"_k].text(),
              std::to_string(world->location.chunk_id) + "x" + std::to_string(world->location.province_id));
    // Kept as the fixed starting point, since the map's own location changes with the moves below.
    const TileLocation home = *City::current()->map();
    // The order is province, chunk, tile, whereas getMyChunkID answers chunk before province. For
    // province 3, chunk 40 and tile 5 this gives "3,40,8", while that call would give "40x3".
    const std::string next =
        std::to_string(home.province_id) + "," + std::to_string(home.chunk_id) + "," + std::to_string(home.tile_id + 3);
    EXPECT_EQ(driver.call("goToWoldTile", Value::list({next}))["answer"_k].text(), "true");
    ASSERT_TRUE(journey.client.runUntil([&] { return world->location.tile_id == home.tile_id + 3; }))
        << "the map looks at the tile named";
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(driver.call("getWorldTiles")["answer"_k].text(), "true");
    journey.client.frames(3);
    EXPECT_NE(world->location.tile_id, home.tile_id + 3) << "and then at the next to last of the shown tiles";
}

/// Leave starts the client again in the same process: the service comes back with the settings of the command line,
/// while the preset player is not made a second time.
TEST(AutomationJourney, TheServiceComesBackAfterAnInAppRestartAndThePresetDoesNot) {
    std::vector<std::string> arguments = automationArguments();
    arguments.insert(arguments.end(),
                     {"-u", "automation_user={\"level\": 1}", "-u", "automation_spawn_data={\"province\": 1}"});
    Journey journey(arguments);
    ASSERT_TRUE(journey.reachGame());
    // Shows that the preset did apply on the first start, without which its absence after the
    // restart would prove nothing.
    EXPECT_TRUE(journey.client.logged("Using spawn data"));

    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    const platform::AutomationServer& service = platform::AutomationServer::GetInstance();
    ASSERT_TRUE(service.isRunning());
    // The port is read afresh, as the restarted service need not have the earlier one.
    Driver driver(journey.client, service.port());
    ASSERT_TRUE(driver.connected);
    EXPECT_EQ(driver.call("dummy")["answer"_k].text(), "hello");
    EXPECT_FALSE(ZRConfig::get("automation_spawn_data"_k).isPresent());
}

TEST(AutomationJourney, ADriverWithoutTheTokenIsRefused) {
    Journey journey(automationArguments());
    ASSERT_TRUE(journey.reachGame());
    Driver stranger(journey.client, platform::AutomationServer::GetInstance().port());
    // The refusal still arrives as a normal answer line, with ok false and a reason; the hang-up
    // shows only on the next request.
    const Value answer = stranger.ask({{"type", "call"}, {"function", "dummy"}}, "guess");
    EXPECT_FALSE(answer["ok"_k].truthy());
    EXPECT_EQ(answer["error"_k].text(), "refused");
    // The connection is closed after the refusal.
    EXPECT_FALSE(stranger.ask({{"type", "call"}, {"function", "dummy"}}).isPresent());
}

} // namespace
} // namespace veldrane
