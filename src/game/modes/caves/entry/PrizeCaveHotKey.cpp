/*
 * Puts a shortcut to the prize cave into the HUD and keeps its visibility up to date. show()
 * passes a chain of conditions, then loads the document and hands itself over as the callback, so
 * a run after the load checks them all once more. While the shortcut is loaded, update() serves as
 * the listener on EmpireDungeon.
 */
#include "game/modes/caves/entry/PrizeCaveHotKey.h"

#include "base/Runtime.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/SceneManager.h"
#include "game/app/GlobalDocRequirements.h"
#include "game/app/PlayerContext.h"
#include "game/app/utils/ElementUtils.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/empire/EmpireStats.h"
#include "game/hud/HudHotKey.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/scene/HudScene.h"

namespace veldrane::PrizeCaveHotKey {
namespace {

struct State {
    HudHotKey key;
};

HudHotKey& key() {
    return Runtime::get<State>().key;
}

// Missing stats count as never, so with the feature active the shortcut stays away until they
// exist.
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
    if (!key().load(
            {.document = kDocument, .view = kView, .listen = [] { return EmpireDungeon::_addClassListener(update); }},
            show))
        return;
    update();
    // A leading tutorial only disables the elements; whether the shortcut is seen is decided by
    // update().
    if (PlayerContext::tutorialLeads())
        disableAllElements(key().document());
    else
        enableAllElements(key().document());
}

void hide() {
    cleanup();
}

void cleanup() {
    key().close();
}

void update() {
    const Ref<EmpireDungeon> cave = EmpireDungeon::current();
    // The two shortcuts never show together: a free spin of the casino goes first.
    key().setShown(cave && cave->hasFreeAttack() && Empire::current() && !EmpireCas::HasFreePlay());
}

} // namespace veldrane::PrizeCaveHotKey
