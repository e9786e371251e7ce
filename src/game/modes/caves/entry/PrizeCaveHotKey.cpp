#include "game/modes/caves/entry/PrizeCaveHotKey.h"

#include "base/Runtime.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "game/app/GlobalDocRequirements.h"
#include "game/app/utils/ElementUtils.h"
#include "game/boot/AppStartupManager.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/empire/EmpireStats.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/scene/HudScene.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane::PrizeCaveHotKey {
namespace {

struct State {
    Ref<rml::Document> doc;
    Connection caveChanges;
    std::vector<Connection> waitingForStart;
};

State& state() {
    return Runtime::get<State>();
}

bool neverInAnAlliance() {
    const Ref<EmpireStats> stats = EmpireStats::current();
    return !stats || stats->getStat("first_alliance_id"_k) == 0;
}

} // namespace

void show() {
    SceneManager& scenes = SceneManager::GetInstance();
    if (!scenes.getActiveScene() || !HudFlags::OfActiveScene().showPrizeCaveHotKey)
        return;
    if (!GlobalDocRequirements::CheckDocRequirements(kDocument))
        return;
    if (const Ref<City> city = City::current(); city && city->inSpecialEvent())
        return;
    if (neverInAnAlliance() && GameFeatureProvince::isActive("PrizeCaveHotKeyInAllianceFeature"))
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
        PageView::BindView(hotKey.doc, kView);
        hotKey.caveChanges = EmpireDungeon::_addClassListener(update);
    }
    update();
    if (TutorialManager::getInstance().isActive())
        disableAllElements(hotKey.doc);
    else
        enableAllElements(hotKey.doc);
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
    hotKey.caveChanges = {};
}

void update() {
    const Ref<rml::Document>& doc = state().doc;
    if (!doc)
        return;
    const Ref<EmpireDungeon> cave = EmpireDungeon::current();
    // The two shortcuts never show together: a free spin of the casino goes first.
    if (cave && cave->hasFreeAttack() && Empire::current() && !EmpireCas::HasFreePlay())
        doc->Show();
    else
        doc->Hide();
}

} // namespace veldrane::PrizeCaveHotKey
