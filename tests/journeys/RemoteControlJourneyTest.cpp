#include "base/Json.h"
#include "framework/scene/SceneManager.h"
#include "game/devtools/remote/KavrinRemoteController.h"
#include "platform/net/ChannelMessenger.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <vector>

namespace veldrane {
namespace {

/// A test tool that steers the client through the sandbox's publish/subscribe service, in the controller's role.
class RemoteTool {
public:
    explicit RemoteTool(const Value& credentials)
        : _messenger(make<platform::ChannelMessenger>(
              platform::MessengerOptions{.endpoint = credentials["endpoint"].text(),
                                         .appKey = credentials["appkey"].text(),
                                         .publishChannel = credentials["publish"].text(),
                                         .subscribeChannel = credentials["subscribe"].text(),
                                         .roleName = credentials["role"].text(),
                                         .roleSecret = credentials["secret"].text()})) {
        _received = _messenger->messageReceived.connect([this](const std::string& text) {
            if (const std::optional<Value> answer = json::decode(text))
                answers.push_back(*answer);
        });
        connected = _messenger->initialize();
    }

    /// Sends the command and waits for the client's answer to it.
    Value ask(TestClient& client, const std::string& id, const Value& data = Value::map()) {
        const std::size_t before = answers.size();
        _messenger->send(json::encode(Value{{"id", id}, {"data", data}}), true);
        const bool answered = client.runUntil([&] {
            _messenger->poll();
            for (std::size_t index = before; index < answers.size(); ++index)
                if (answers[index]["id"].text() == id)
                    return true;
            return false;
        });
        if (!answered)
            return {};
        for (std::size_t index = answers.size(); index > before; --index)
            if (answers[index - 1]["id"].text() == id)
                return answers[index - 1];
        return {};
    }

    bool connected = false;
    std::vector<Value> answers;

private:
    Ref<platform::ChannelMessenger> _messenger;
    Connection _received;
};

/// With the remote controller on, a test tool pushes a page of the content, takes it away, and moves the client to
/// another scene; the client answers each command, and refuses a page that is not content and a scene it lacks.
TEST(RemoteControlJourney, AToolPushesAndPopsPagesAndSetsTheSceneAndTheClientAnswersEach) {
    Journey journey({"-uenable_kavrin_remote_controller=true"});
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return KavrinRemoteController::IsStarted(); }));
    RemoteTool tool(journey.sandbox.remoteControl());
    ASSERT_TRUE(tool.connected);
    TestClient& client = journey.client;

    const Value pushed = tool.ask(client, "push_document", {{"document", "hallmonster_select_list.rml"}});
    EXPECT_TRUE(pushed["ok"].truthy()) << json::encode(pushed);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("hallmonster_select_list.rml"); }));
    const Value popped = tool.ask(client, "pop_document");
    EXPECT_TRUE(popped["ok"].truthy()) << json::encode(popped);
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("hallmonster_select_list.rml"); }));

    const Value outside = tool.ask(client, "push_document", {{"document", "../client.json"}});
    EXPECT_FALSE(outside["ok"].truthy());
    EXPECT_EQ(outside["error"].text(), "unknown document");
    const Value missing = tool.ask(client, "set_scene", {{"scene", "Nowhere"}});
    EXPECT_FALSE(missing["ok"].truthy());
    EXPECT_EQ(missing["error"].text(), "unknown scene");

    // From the world map, the tool brings the client back to its city.
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == std::optional<std::string>("Field"); }));
    ASSERT_TRUE(client.settle());
    const Value moved = tool.ask(client, "set_scene", {{"scene", "City"}});
    EXPECT_TRUE(moved["ok"].truthy()) << json::encode(moved);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), std::optional<std::string>("City"));
}

} // namespace
} // namespace veldrane
