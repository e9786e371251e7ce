#include "game/world/screens/MapOverviewHotKey.h"

#include "base/Runtime.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/SceneManager.h"
#include "game/boot/AppStartupManager.h"
#include "game/scene/HudScene.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane::MapOverviewHotKey {

namespace {

struct HotKey {
    Ref<rml::Document> doc;
    Connection waitingForStart;
};

bool activeSceneAsks() {
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    const auto* flags = dynamic_cast<const HudFlags*>(scene.get());
    return flags && flags->showMapOverviewHotKey;
}

} // namespace

void show() {
    HotKey& key = Runtime::get<HotKey>();
    if (!GameFeatureProvince::isActive("MapOverviewFeature") || !activeSceneAsks() || key.doc)
        return;
    if (!AppStartupManager::getGameFullyStarted()) {
        key.waitingForStart =
            ZRNotificationCenter::GetInstance().addObserver(AppStartupManager::GAME_FULLY_STARTED_NOTIFICATION, [] {
                Runtime::get<HotKey>().waitingForStart.disconnect();
                show();
            });
        return;
    }
    key.doc = SceneManager::GetInstance().getUIContext().loadDocument(kDocument);
    if (key.doc)
        key.doc->PushToBack();
}

void hide() {
    cleanup();
}

void cleanup() {
    HotKey& key = Runtime::get<HotKey>();
    if (key.doc)
        key.doc->Close();
    key.doc.reset();
}

bool isShown() {
    return bool(Runtime::get<HotKey>().doc);
}

} // namespace veldrane::MapOverviewHotKey
