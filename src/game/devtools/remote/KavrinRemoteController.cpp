#include "game/devtools/remote/KavrinRemoteController.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "platform/app/ZRTimer.h"
#include "platform/net/ChannelMessenger.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"

namespace veldrane::KavrinRemoteController {

namespace {

constexpr double kPollSeconds = 1;
constexpr Key kConnectionKeys[] = {"kavrin_rc_endpoint"_k,        "kavrin_rc_appkey"_k,
                                   "kavrin_rc_publish_channel"_k, "kavrin_rc_subscribe_channel"_k,
                                   "kavrin_rc_role_name"_k,       "kavrin_rc_role_secret"_k};

struct Controller final : Singleton<Controller> {
    Ref<platform::ChannelMessenger> messenger;
    Ref<ZRTimer> poll;
    Connection received;
};

/// A document of the content, named as a file name and nothing more.
bool isKnownDocument(const std::string& name) {
    return platform::files::isSafeName(name) && name.ends_with(".rml") &&
           platform::FileManager::GetInstance().findContent(name).has_value();
}

/// The refusal of a command, as the answer names it.
std::optional<std::string> carryOut(const Value& command) {
    const std::string id = command["id"_k].text();
    const Value data = command["data"_k];
    if (id == "push_document") {
        const std::string document = data["document"_k].text();
        if (!isKnownDocument(document))
            return "unknown document";
        pushDocument(document);
    } else if (id == "pop_document") {
        popDocument();
    } else if (id == "set_scene") {
        const std::string scene = data["scene"_k].text();
        if (scene.empty() || !SceneManager::GetInstance().getScene(scene))
            return "unknown scene";
        SceneManager::GetInstance().setActiveScene(scene, false);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> HandleMessage(const std::string& text) {
    log::debug("Message received: %s", text);
    std::optional<Value> command = json::decode(text);
    if (!command || !json::isObject(*command)) {
        log::error("cannot decode message");
        return std::nullopt;
    }
    const std::optional<std::string> refused = carryOut(*command);
    command->set("ok"_k, !refused);
    if (refused)
        command->set("error"_k, *refused);
    return json::encode(*command);
}

void startKavrinRemoteController() {
    if (IsStarted() || !ZRConfig::isOn("enable_kavrin_remote_controller"_k))
        return;
    for (const Key key : kConnectionKeys)
        if (ZRConfig::text(key).empty())
            return;
    Controller& controller = Controller::GetInstance();
    controller.messenger = make<platform::ChannelMessenger>(
        platform::MessengerOptions{.endpoint = ZRConfig::text("kavrin_rc_endpoint"_k),
                                   .appKey = ZRConfig::text("kavrin_rc_appkey"_k),
                                   .publishChannel = ZRConfig::text("kavrin_rc_publish_channel"_k),
                                   .subscribeChannel = ZRConfig::text("kavrin_rc_subscribe_channel"_k),
                                   .history = 0,
                                   .roleName = ZRConfig::text("kavrin_rc_role_name"_k),
                                   .roleSecret = ZRConfig::text("kavrin_rc_role_secret"_k)});
    controller.received = controller.messenger->messageReceived.connect([](const std::string& text) {
        if (const std::optional<std::string> answer = HandleMessage(text))
            Controller::GetInstance().messenger->send(*answer, true);
    });
    if (!controller.messenger->initialize()) {
        log::error("KavrinRemoteController: the messenger cannot be initialised");
        return;
    }
    controller.poll = make<ZRTimer>(kPollSeconds, true, [] { Controller::GetInstance().messenger->poll(); });
    controller.messenger->send(json::encode(Value{{"id", "client_ready"}}), true);
}

bool IsStarted() {
    const Controller* controller = Controller::Existing();
    return controller && controller->poll;
}

} // namespace veldrane::KavrinRemoteController
