/*
 * Fills the top strip of the cave document and keeps it current. Loading publishes two functions
 * for other code to call, wires the leave button and subscribes to three kinds of change; all of
 * these but the title and the button end in the same refresh. The refresh reads the current
 * dungeon anew each time and passes on to the event timer, so no energy value is stored here. The
 * scene comes from the document's "scene" parameter, and each use allows for its absence.
 */
#include "base/Numbers.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/items/currency/IDisplayable.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "game/modes/caves/screens/PrizeCavePanels.h"

namespace veldrane {
namespace {

/// The top of the cave: its title, the energy the player sees, the time left of the cave's event, and the way out.
class PrizeCaveTopPanel final : public DocumentController {
    void onLoad() override {
        publish("setTopTitle", [this](const std::string& title) { setText("top_title", title); });
        publish("updateForMonster", [this](const std::string& uid) {
            // The variant changes the document first; the refresh then writes the energy and timer
            // into it as it now stands.
            PrizeCaveTopVariant::UpdateForMonster(uid, document());
            refresh();
        });
        onClick("leave_btn", [this] {
            if (const Ref<PrizeCaveSceneBase> scene = param("scene").as<PrizeCaveSceneBase>())
                scene->leaveScene();
        });
        observe(EmpireDungeon::kChangedNotification, [this] { refresh(); });
        observe(EmpireDungeon::kCurrencyChangedNotification, [this] { refresh(); });
        // The balance arrives with the answer's deltas, after the answer's own callback.
        listenTo<EmpireDungeon>([this] { refresh(); });
        refresh();
    }

    void refresh() {
        const Ref<EmpireDungeon> cave = EmpireDungeon::current();
        // Without a current dungeon the panel keeps what it last showed, timer included.
        if (!cave)
            return;
        if (const IDisplayable* currency = cave->getEnergyCurrency())
            setImage("energy_icon", currency->image());
        // A balance below zero shows as 0, so -3 never reaches the player.
        setText("energy_count", comma_format(std::max(0.0, cave->getDungeonEnergy())));
        showEventTimer();
    }

    void showEventTimer() {
        const Ref<PrizeCaveSceneBase> scene = param("scene").as<PrizeCaveSceneBase>();
        const double left = scene ? EmpireDungeon::getEventRemainingTime(scene->event_id, scene->event_type) : 0;
        setVisible("event_container", left > 0);
        // The countdown is made once, on the first refresh that finds time left. Later refreshes,
        // which every energy change triggers, only switch the container's visibility and leave the
        // running countdown alone.
        if (left <= 0 || _timer)
            return;
        _timer = make<CountDownTimer>(find("event_timer"), left);
    }

    Ref<CountDownTimer> _timer;
};

} // namespace

namespace PrizeCavePanels {
void RegisterTopPanel() {
    Documents::Register<PrizeCaveTopPanel>("prize_cave_top.rml");
}
} // namespace PrizeCavePanels

} // namespace veldrane
