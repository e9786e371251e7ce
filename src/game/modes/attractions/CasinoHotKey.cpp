#include "game/modes/attractions/CasinoHotKey.h"

#include "base/Runtime.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "game/boot/AppStartupManager.h"
#include "game/city/Empire.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/scene/HudScene.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"

namespace veldrane::CasinoHotKey {

namespace {

struct State {
    Ref<rml::Document> doc;
    Connection casino;
    std::vector<Connection> waitingForStart;
};

State& state() {
    return Runtime::get<State>();
}

} // namespace

void show() {
    if (!EmpireCas::IsEnabled())
        return;
    SceneManager& scenes = SceneManager::GetInstance();
    if (!scenes.getActiveScene() || !HudFlags::OfActiveScene().showCasinoHotKey)
        return;
    State& hotKey = state();
    if (!hotKey.doc) {
        if (!AppStartupManager::getGameFullyStarted()) {
            hotKey.waitingForStart.push_back(ZRNotificationCenter::GetInstance().addOneTimeObserver(
                AppStartupManager::GAME_FULLY_STARTED_NOTIFICATION, [](const Notification&) { show(); }));
            return;
        }
        // Straight from the context: the shortcut is no page, and the pre-load hooks are not for it.
        hotKey.doc = scenes.getUIContext()->LoadDocument(kDocument);
        if (!hotKey.doc)
            return;
        hotKey.doc->PushToBack();
        PageView::BindView(hotKey.doc, kView);
        hotKey.casino = EmpireCas::_addClassListener(updateFreeSpin);
    }
    updateFreeSpin();
}

void hide() {
    if (!ZRConfig::isOn("disable_casino"))
        cleanup();
}

void cleanup() {
    State& hotKey = state();
    if (!hotKey.doc)
        return;
    hotKey.doc->Close();
    hotKey.doc = {};
    hotKey.casino = {};
}

void updateFreeSpin() {
    const Ref<rml::Document>& doc = state().doc;
    if (!doc)
        return;
    if (Empire::current() && EmpireCas::HasFreePlay())
        doc->Show();
    else
        doc->Hide();
}

} // namespace veldrane::CasinoHotKey
