#include "game/military/marches/MarchesHotKey.h"

#include "base/Runtime.h"
#include "framework/scene/SceneManager.h"
#include "game/boot/AppStartupManager.h"
#include "game/military/marches/Army.h"
#include "game/scene/HudScene.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane::MarchesHotKey {

namespace {

struct State {
    Ref<rml::Document> doc;
    Connection armies;
    std::vector<Connection> waitingForStart;
};

State& state() {
    return Runtime::get<State>();
}

} // namespace

void show() {
    SceneManager& scenes = SceneManager::GetInstance();
    if (!scenes.getActiveScene() || !HudFlags::OfActiveScene().showMarchesHotKey)
        return;
    State& hotKey = state();
    if (!hotKey.doc) {
        if (!AppStartupManager::getGameFullyStarted()) {
            hotKey.waitingForStart.push_back(ZRNotificationCenter::GetInstance().addOneTimeObserver(
                AppStartupManager::GAME_FULLY_STARTED_NOTIFICATION, [](const Notification&) { show(); }));
            return;
        }
        hotKey.doc = scenes.getUIContext().loadDocument(kDocument);
        if (!hotKey.doc)
            return;
        hotKey.doc->PushToBack();
        hotKey.armies = Army::_addClassListener(updateMarchesBtn);
    }
    updateMarchesBtn();
}

void hide() {
    cleanup();
}

void cleanup() {
    State& hotKey = state();
    if (!hotKey.doc)
        return;
    hotKey.doc->Close();
    hotKey.doc = {};
    hotKey.armies = {};
}

void updateMarchesBtn() {
    const Ref<rml::Document>& doc = state().doc;
    if (!doc)
        return;
    if (Army::getNumberOfOwnedArmies() > 0)
        doc->Show();
    else
        doc->Hide();
}

} // namespace veldrane::MarchesHotKey
