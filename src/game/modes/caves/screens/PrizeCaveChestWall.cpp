/*
 * Lets the player pick a set number of closed chests and collect what they held. Each pick is
 * passed to the dungeon model as it is made, so collecting hands over no indexes. The rewards in
 * the reply go to the scene as the wall closes. A failed reply ends the wall in the same way, with
 * no rewards.
 */
#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/items/icons/ItemDenom.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/screens/PrizeCavePanels.h"

namespace veldrane {
namespace {

/// A wall of closed chests of which the player picks a few; the server says what the picked ones held.
class PrizeCaveChestWall final : public DocumentController {
    void onLoad() override {
        // A count of 0 or less becomes 1. With 0 no pick would be accepted, and only a pick can
        // enable the collect button.
        _picks = std::max(1, param("chest_wall_count").integer(1));
        setLocalizedText("wall_hint", "prize_cave_chest_wall_hint", {{"count", _picks}});
        const Value rewards = param("chest_wall_rewards");
        Markup offered;
        for (const Value& reward : rewards.items())
            offered += markup(
                "<div class='wall_reward'>{}</div>",
                ItemDenom::GenerateRML(reward["uid"_k].text(), ItemDenom::Background::Own, reward["count"_k].number()));
        setMarkup("wall_offer", offered);
        // One chest for each offered reward: nine rewards give wall_chest_0 to wall_chest_8. A
        // chest is appended before its handler is bound, and the id is captured by value because
        // the string dies with the loop pass.
        for (std::size_t index = 0; index < rewards.size(); ++index) {
            const std::string id = "wall_chest_" + std::to_string(index);
            append("wall_chests", markup("<div id='{}' class='wall_chest'><img src='pc_chest_closed.png'/></div>", id));
            onClick(id, [this, index, id] { pick(index, id); });
        }
        onClick("collect_btn", [this] { collect(); });
        setEnabled("collect_btn", false);
    }

    void pick(std::size_t index, const std::string& id) {
        const Ref<EmpireDungeon> cave = EmpireDungeon::current();
        // A chest picked twice would count as two picks. A pick can't be taken back.
        if (!cave || _picked.size() >= static_cast<std::size_t>(_picks) || _collecting ||
            std::find(_picked.begin(), _picked.end(), index) != _picked.end())
            return;
        _picked.push_back(index);
        cave->addChestWallPickedIndex(static_cast<int>(index));
        setClass(id, "picked");
        // With three picks the button stays off after the first and second and turns on with the
        // third.
        setEnabled("collect_btn", _picked.size() == static_cast<std::size_t>(_picks));
    }

    void collect() {
        const Ref<EmpireDungeon> cave = EmpireDungeon::current();
        if (!cave || _collecting || _picked.size() != static_cast<std::size_t>(_picks))
            return;
        // Not reset anywhere, since the reply closes the wall whether it succeeded or not. It also
        // stops further picks.
        _collecting = true;
        setEnabled("collect_btn", false);
        cave->collectChestWall(Ref<UIDocument>(&document()), guard([this](const Value& payload, bool success) {
                                   std::vector<PrizeCaveSceneBase::Reward> won;
                                   if (success) {
                                       for (const Value& entry : payload["chest_wall_won"_k].items())
                                           won.push_back({entry["uid"_k].text(), entry["count"_k].number()});
                                   }
                                   finish(won);
                               }));
    }

    /// The wall closes itself before the scene goes on, so that the scene never finds it open afterwards.
    void finish(const std::vector<PrizeCaveSceneBase::Reward>& won) {
        const Ref<PrizeCaveSceneBase> scene = param("scene").as<PrizeCaveSceneBase>();
        close();
        if (scene)
            scene->onChestFinished(won);
    }

    int _picks = 1;
    // Zero-based chest indexes in the order of picking, without duplicates.
    std::vector<std::size_t> _picked;
    bool _collecting = false;
};

} // namespace

namespace PrizeCavePanels {
void RegisterChestWall() {
    Documents::Register<PrizeCaveChestWall>("prize_cave_chest_wall.rml");
}
} // namespace PrizeCavePanels

} // namespace veldrane
