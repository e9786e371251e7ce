/*
 * Carries a hit from its reward to its end. showReward puts the winnings in the icon strip, starts
 * a rising energy text and then either ends the hit or sets a timer for a chest or chest wall. In
 * the second case the hit stays open until onChestFinished adds what was won, clears the chest
 * state and calls endHit. The members chest and chest_wall steer this path, so they must be
 * cleared before the hit ends.
 */
#include "base/Numbers.h"
#include "framework/engine/Font.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/ui/widgets/Popup.h"
#include "game/hud/UIBottomBar.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/items/icons/ItemDenom.h"
#include "game/modes/caves/entry/PrizeCaveRootVariant.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCaveHelper.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/TextNode.h"

// The reward side of the cave scene: the reward of each hit, the strip of reward icons, the rising energy text, and
// the chests and chest walls that some hits bring.

namespace veldrane {
namespace {

constexpr int kHitTextSortOrder = 1006;

// The middle of the area between the top and bottom bars, as an offset from the screen's centre.
// With top 100, bot 160 and a scale of 2 it is (160 - 100) * 2 / 2 = 60.
double playCentre() {
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    return (variant.bot - variant.top) * ZRGraphics::getTextureScale() / 2;
}

} // namespace

void PrizeCaveSceneBase::showReward() {
    endDamage();
    if (reward) {
        // The first reward is left out of the strip while a chest is showing; onChestFinished adds
        // the chest's winnings later.
        if (!(showingChest() && reward_index == 0))
            addReward(*reward);
        double energy = 0;
        // Several energy entries of one hit merge into a single text: 5 and 10 show as "+15".
        for (const Reward& entry : *reward) {
            if (entry.uid == LegacyCurrency::DEFAULT_SPEED_DUNGEON_CURRENCY)
                energy += entry.amount.number();
        }
        if (energy != 0 && hudLayer) {
            const double S = ZRGraphics::getTextureScale();
            const Font font = Font::Get("FreeSans.otf", "large");
            const auto text = make<scenegraph::TextNode>("+" + comma_format(energy));
            text->setFont(font.face, font.size);
            text->setAlignment(gfx::TextAlign::Center, scenegraph::VerticalAlign::Top);
            text->setColor({255, 255, 255, 0});
            text->setScale({S, S, 1});
            text->setSortOrder(kHitTextSortOrder);
            text->setPosition({0, playCentre() + hit_text_offset * S, 0});
            hudLayer->addChild(text);
            hitTextNodes.push_back(text);
        }
    }
    nextReward();
    // Either timer defers endHit, which then comes from onChestFinished.
    if (chest)
        oneShot(&PrizeCaveSceneBase::chest_timer, chest_time, &PrizeCaveSceneBase::showChest);
    else if (chest_wall)
        oneShot(&PrizeCaveSceneBase::chest_timer, chest_time, &PrizeCaveSceneBase::showChestWall);
    else
        endHit();
}

void PrizeCaveSceneBase::updateHitTextNodes(double dt) {
    const double S = ZRGraphics::getTextureScale();
    for (const Ref<scenegraph::TextNode>& text : hitTextNodes) {
        Vector3f position = text->getPosition();
        position.y += dt / hit_text_time * hit_text_slide * S;
        text->setPosition(position);
        ColorB color = text->getColor();
        color.a = std::min(255.0, color.a + dt / fade_time * 255);
        text->setColor(color);
    }
    // Each text covers hit_text_slide in hit_text_time. With a slide of 40, a time of 2, S of 2
    // and dt of 0.5 it climbs 20 per update, reaches the top of 80 after four and is removed on
    // the fifth. Testing the front alone is enough: all start at the same height and move equally,
    // so the oldest is the highest.
    const double top = playCentre() + hit_text_offset * S + hit_text_slide * S;
    while (!hitTextNodes.empty() && hitTextNodes.front()->getPosition().y > top) {
        hitTextNodes.front()->removeFromParent();
        hitTextNodes.erase(hitTextNodes.begin());
    }
}

void PrizeCaveSceneBase::addReward(const RewardTable& table) {
    const Ref<rml::Element> container = bot_section ? bot_section->GetElementById("rewards_container") : nullptr;
    if (!container)
        return;
    for (const Reward& entry : table) {
        const Markup icon = ItemDenom::GenerateRML(entry.uid);
        if (const Ref<rml::Element> box = bot_section->CreateFragmentFromComponent("single_rewardbox")) {
            if (const Ref<rml::Element> count = box->GetElementById("reward_txt"); count && entry.amount.number() > 1)
                count->SetInnerRML(Markup::escape(comma_format(entry.amount.number())));
            if (const Ref<rml::Element> image = box->GetElementById("reward"))
                image->SetInnerRML(icon);
            // Newest first: a table of A and then B leaves B in front of A, and the trimming below
            // drops the oldest icons from the end.
            container->InsertBefore(box, container->GetFirstChild());
        }
        while (container->GetNumChildren() > static_cast<std::size_t>(kMaxRewardsShown))
            container->RemoveChild(container->GetLastChild());
    }
}

void PrizeCaveSceneBase::showChest() {
    const Ref<EmpireDungeon> cave = EmpireDungeon::current();
    Value params = {{"scene", this},
                    {"chest", chest.value_or("")},
                    {"high_roller_enabled", cave && !cave->inBasicMode()},
                    {"autoplay", isAutoplayActive()}};
    if (cave_id) {
        // The key is left out altogether when the variant has no id to show for this cave.
        if (const std::optional<int> shown = PrizeCaveHelper::GetPrizeCaveRootVariant().caveIdOrNil(*cave_id))
            params.set("cave_id"_k, *shown);
    }
    Popup::LoadModal("prize_cave_chest.rml", params);
    // switchDungeonMode and updateTheme can come here while the timer is still waiting; without
    // this it would open the chest a second time.
    cancelChestTimer();
}

void PrizeCaveSceneBase::showChestWall() {
    closeChestWall();
    chest_wall_section = loadDocument("prize_cave_chest_wall.rml", {{"scene", this},
                                                                    {"delay_time", delay_time.value_or(0)},
                                                                    {"chest_wall_count", chest_wall_count},
                                                                    {"chest_wall_rewards", chest_wall_rewards},
                                                                    {"obfuscated_seeds", obfuscated_seeds}});
    UIBottomBar::GetInstance().pullToFront();
    updateChestWallState(true);
    cancelChestTimer();
}

void PrizeCaveSceneBase::updateChestWallState(bool on) {
    if (!opened)
        return;
    for (const Ref<scenegraph::Layer>& layer : monsterLayers)
        layer->setVisible(!on);
    if (hudLayer)
        hudLayer->setVisible(!on);
    const auto hide = [on](const Ref<rml::Document>& document, std::string_view id) {
        if (const Ref<rml::Element> element = document ? document->GetElementById(id) : nullptr)
            element->SetClass("hide", on);
    };
    hide(top_section, "owned_content");
    hide(top_section, "event_container");
    hide(bot_section, "content");
}

void PrizeCaveSceneBase::onChestFinished(const std::vector<Reward>& won) {
    // Undoes the hiding done by showChestWall; after a plain chest nothing was hidden and this
    // changes nothing.
    updateChestWallState(false);
    if (opened) {
        for (const Reward& entry : won)
            addReward({entry});
    }
    // Both are cleared even if the scene is no longer open, and before endHit, so that no later
    // choice of what to show finds a finished chest.
    chest.reset();
    chest_wall = false;
    closeChestWall();
    if (top_section)
        top_section->PullToFront();
    HideChestPile(getMonsterLayer());
    endHit();
}

void PrizeCaveSceneBase::HideChestPile(const Ref<scenegraph::Layer>& layer) {
    if (!layer)
        return;
    if (const Ref<scenegraph::Node> pile = layer->getChildByName("chest_pile"))
        pile->setVisible(false);
}

} // namespace veldrane
