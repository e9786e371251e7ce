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

/// While autoplay runs, the chest opens by itself and its rewards are taken after this long.
constexpr double kAutoplayCollectDelay = 1.5;

/// The rewards of an answer, as the scene takes them.
std::vector<PrizeCaveSceneBase::Reward> rewardsOf(const Value& list) {
    std::vector<PrizeCaveSceneBase::Reward> won;
    for (const Value& entry : list.items())
        won.push_back({entry["uid"_k].text(), entry["count"_k].number()});
    return won;
}

/// The chest that a hit brought: it opens through the model and hands what it held back to the scene.
class PrizeCaveChestPopup final : public DocumentController {
    void onLoad() override {
        setImage("chest_image", param("chest").text() + ".png");
        onClick("open_btn", [this] { open(); });
        onClick("collect_btn", [this] { collect(); });
        hide("collect_btn");
        if (param("autoplay").truthy())
            open();
    }

    void open() {
        const Ref<EmpireDungeon> cave = EmpireDungeon::current();
        if (!cave || _opening)
            return;
        _opening = true;
        setEnabled("open_btn", false);
        setLocalizedText("open_btn", "prize_cave_chest_opening");
        cave->openChest(Ref<UIDocument>(&document()), guard([this](const Value& payload, bool success) {
                            if (!success) {
                                // The chest stays due on the server; the next entry brings it back.
                                finish();
                                return;
                            }
                            showWon(payload["chest_rewards"_k]);
                        }));
    }

    void showWon(const Value& list) {
        _won = rewardsOf(list);
        Markup icons;
        for (const PrizeCaveSceneBase::Reward& reward : _won)
            icons += markup("<div class='chest_reward'><div class='chest_reward_icon'>{}</div><span>{}</span></div>",
                            ItemDenom::GenerateRML(reward.uid), comma_format(reward.amount.number()));
        setMarkup("chest_rewards", icons);
        hide("open_btn");
        show("collect_btn");
        if (param("autoplay").truthy())
            after(kAutoplayCollectDelay, [this] { collect(); });
    }

    void collect() { finish(); }

    void finish() {
        const std::vector<PrizeCaveSceneBase::Reward> won = std::move(_won);
        const Ref<PrizeCaveSceneBase> scene = param("scene").as<PrizeCaveSceneBase>();
        close();
        if (scene)
            scene->onChestFinished(won);
    }

    std::vector<PrizeCaveSceneBase::Reward> _won;
    bool _opening = false;
};

} // namespace

namespace PrizeCavePanels {
void RegisterChestPopup() {
    Documents::Register<PrizeCaveChestPopup>("prize_cave_chest.rml");
}
} // namespace PrizeCavePanels

} // namespace veldrane
