/*
 * Runs the document at the foot of the cave scene. On loading it fills in the health bar,
 * publishes functions for others to call by name, and binds its buttons. A mode switch goes from
 * the button to the dungeon model; after the reply, at the end of the frame, the button and the
 * mode's name are refreshed and the scene follows if the switch succeeded.
 */
#include "base/Numbers.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "game/modes/caves/screens/PrizeCavePanels.h"
#include "platform/app/Application.h"

namespace veldrane {
namespace {

// Indexed by the dungeon mode's number; the range check in showMode has to grow with this list.
constexpr std::string_view kModeNames[] = {"prize_cave_mode_basic", "prize_cave_mode_hr", "prize_cave_mode_ult"};

/// The foot of the cave: the monster's name and health, the rewards won, autoplay, the mode and more energy.
class PrizeCaveAttackPanel final : public DocumentController {
    void onLoad() override {
        // This markup brings in autoplay_btn, so the slot is filled before that button gets its
        // handler.
        const Markup bar = PrizeCaveAttackVariant::HealthBarRML();
        setMarkup("health_slot", bar);
        publish("onMore", [] {
            if (const Ref<EmpireDungeon> cave = EmpireDungeon::current())
                cave->loadStoreForMoreEnergy();
        });
        publish("setTopTitle", [this](const std::string& title) { setText("cave_title", title); });
        publish("updateForMonster",
                [this](const std::string& uid) { PrizeCaveAttackVariant::UpdateForMonster(uid, document()); });
        onClick("autoplay_btn", [this] { param("toggleAutoplay")(); });
        onClick("more_btn", [] {
            if (const Ref<EmpireDungeon> cave = EmpireDungeon::current())
                cave->loadStoreForMoreEnergy();
        });
        onClick("mode_btn", [this] { switchMode(); });
        showMode();
    }

    void switchMode() {
        const Ref<EmpireDungeon> cave = EmpireDungeon::current();
        const Ref<PrizeCaveSceneBase> scene = param("scene").as<PrizeCaveSceneBase>();
        if (!cave || !scene || scene->blockTap())
            return;
        // Stays off until the reply, so a second click can't send another switch meanwhile. It
        // comes back on after a failure too.
        setEnabled("mode_btn", false);
        cave->switchMode(Ref<UIDocument>(&document()), guard([this](const Value&, bool success) {
                             // The reply has reached the scene already; the records follow once the frame ends.
                             platform::Application::GetInstance().callAtEndOfFrame(guard([this, success] {
                                 setEnabled("mode_btn", true);
                                 showMode();
                                 // The scene is fetched again because it may have closed while the
                                 // reply was on its way.
                                 const Ref<PrizeCaveSceneBase> owner = param("scene").as<PrizeCaveSceneBase>();
                                 if (success && owner && owner->opened)
                                     owner->switchDungeonMode();
                             }));
                         }));
    }

    void showMode() {
        const Ref<EmpireDungeon> cave = EmpireDungeon::current();
        const int mode = cave ? cave->getDungeonMode() : EmpireDungeon::kBasic;
        // A mode outside 0 to 2, such as 3, would read past the array, so it shows the first name
        // instead.
        setLocalizedText("mode_name", kModeNames[mode >= 0 && mode <= 2 ? mode : 0]);
        setVisible("mode_btn", cave && cave->hasHighRoller());
    }
};

} // namespace

namespace PrizeCavePanels {
void RegisterAttackPanel() {
    Documents::Register<PrizeCaveAttackPanel>("prize_cave_attack.rml");
}
} // namespace PrizeCavePanels

} // namespace veldrane
