#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/items/icons/ItemDenom.h"
#include "game/modes/caves/entry/PrizeCaveHotKey.h"
#include "game/modes/caves/entry/PrizeCaveRootVariant.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/model/PrizeCaveHelper.h"
#include "game/modes/caves/screens/PrizeCavePanels.h"
#include "platform/rml/Document.h"

namespace veldrane {
namespace {

const PrizeCaveRootVariant& variant() {
    return PrizeCaveHelper::GetPrizeCaveRootVariant();
}

/// The prize cave building's page, with the list of caves: the cave that an event offers, the unlocked ones, the
/// locked ones. It opens at the unlocked cave that comes last, the one most likely to be entered.
class PrizeCaveRootPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        publish("enter_cave", [](int caveId) {
            if (const Ref<EmpireDungeon> cave = EmpireDungeon::current())
                cave->enterCave(caveId);
        });
        publish("lock_enter_cave", [] {
            Popup::LoadModal("prize_cave_locked_popup.rml", {{"description", "prizecaveroot_locked_message"}});
        });
        publish("show_rewards",
                [](int caveId) { Popup::LoadModal("prize_cave_rewards_popup.rml", {{"cave_id", caveId}}); });
        hide(std::string(variant().unusedBodyId));
        onClick("free_attack_btn", [] {
            if (const Ref<EmpireDungeon> cave = EmpireDungeon::current())
                variant().FreeAttack(*cave);
        });
        observe(kGettingCavesChangedNotification, [this] {
            const Ref<EmpireDungeon> cave = EmpireDungeon::current();
            if (cave && !cave->getting_caves)
                fill(true);
        });
        observe(kEnteringCaveChangedNotification, [this] { variant().updateEnteringCave(document()); });
        // A free attack may come or go with any change of the record, after the answer that brought it.
        listenTo<EmpireDungeon>([this] { showFreeAttack(); });
        showFreeAttack();
        if (const Ref<EmpireDungeon> cave = EmpireDungeon::current()) {
            fill(false);
            cave->getCaves();
        }
    }

    /// Shows the caves the model holds. The list takes its opening place once, from the first caves that the server
    /// answered: the caves shown before it are what was known from an earlier visit and may lack the event's cave,
    /// under which the list would otherwise stay scrolled.
    void fill(bool answered) {
        const Ref<EmpireDungeon> cave = EmpireDungeon::current();
        Markup cells;
        for (const Markup& cell : variant().getPrizeCaveList(cave ? cave->caves : Value()))
            cells += cell;
        setMarkup(std::string(variant().prizeCaveListId), cells);
        startTimers(cave ? cave->caves : Value());
        variant().updateEnteringCave(document());
        if (answered && !_laidOut) {
            _laidOut = true;
            // The cells have their places once the frame has laid them out.
            after(0, [this] { variant().afterLayout(document()); });
        }
    }

    void startTimers(const Value& caves) {
        if (!caves.isTable() || caves.size() == 0)
            return;
        const Value first = caves.at(0);
        const int caveId = first["cave_id"_k].integer();
        const double left =
            EmpireDungeon::getEventRemainingTime(first["event_id"_k].integer(), first["event_type"_k].integer());
        if (const Ref<rml::Element> timer = find("timer_" + std::to_string(caveId)); timer && left > 0)
            variant().GetCountTimer(document(), timer, left, [] {
                if (const Ref<EmpireDungeon> cave = EmpireDungeon::current())
                    cave->getCaves();
            });
    }

    void showFreeAttack() {
        const Ref<EmpireDungeon> cave = EmpireDungeon::current();
        setVisible("free_attack_btn", cave && cave->hasFreeAttack());
    }

    bool _laidOut = false;
};

/// The rewards that a cave's monsters hand out.
void showRewards(DocumentController& popup) {
    const PrizeCave* cave = PrizeCave::Get(popup.param("cave_id").integer());
    if (!cave)
        return;
    popup.setLocalizedText("title", cave->title());
    Markup rows;
    for (const Value& uid : cave->field("monsters"_k).items()) {
        const PrizeCaveMonster* monster = PrizeCaveMonster::GetByUID(uid.text());
        if (!monster)
            continue;
        Markup items;
        for (const Value& option : monster->field("hit_rewards"_k).items()) {
            if (!option["uid"_k].text().empty())
                items +=
                    markup("<div class='cave_reward_icon'>{}</div>", ItemDenom::GenerateRML(option["uid"_k].text()));
        }
        rows += markup(R"(<div class="row"><div class="grow bold">{}</div><div class="hbox">{}</div></div>)",
                       monster->display_name(), items);
    }
    popup.setMarkup("rewards", rows);
    popup.closeOnClick("ok_btn");
}

/// The bouncing icon on the city's HUD that offers the free attack.
class PrizeCaveShortcut final : public View {
public:
    static ViewDeclaration Elements() { return {{"shortcut_btn"}}; }

private:
    void onBind() override {
        child("shortcut_btn").onClick([] {
            if (const Ref<EmpireDungeon> cave = EmpireDungeon::current())
                variant().FreeAttack(*cave);
        });
    }
};

} // namespace

namespace PrizeCavePanels {
void RegisterRoot() {
    Documents::Register<PrizeCaveRootPage>("prize_cave_root.rml");
    Documents::Register("prize_cave_rewards_popup.rml", showRewards);
    Documents::Register("prize_cave_locked_popup.rml", [](DocumentController& popup) {
        popup.setLocalizedText("description", popup.param("description"));
        popup.closeOnClick("ok_btn");
    });
    MVCView::Register<PrizeCaveShortcut>(PrizeCaveHotKey::kView);
}
} // namespace PrizeCavePanels

} // namespace veldrane
