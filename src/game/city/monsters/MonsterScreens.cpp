/*
 * Fills the popups for a monster's benefits and for the reward of a rank-up, each by a function
 * registered under its document's name. The benefits popup asks whether the city holds the kind,
 * then chooses the button, the text and the growth section to suit. In the reward popups, a tap on
 * the chest gives the remaining animations back to MonsterLevelManager, which opens the next step.
 * Kinds and ranks arrive as pointers that the click handlers keep, so they must outlive the popup.
 */
#include "game/city/monsters/MonsterScreens.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "game/buildings/special/PageVariants.h"
#include "game/city/monsters/MonsterLevelManager.h"
#include "game/items/catalogue/costs/ItemShop.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane::MonsterToggleBenefitsPopupVariant {

namespace {

// How the benefits popup presents its main button and description in one state of the monster.
struct Offer {
    std::string_view buttonClass;
    std::string_view buttonText;
    std::string_view description;
    // The name under which fillPopup() publishes the function to run. The two must match. Empty
    // leaves the button without a click handler.
    std::string_view handler;
};

// For a kind that the city does not hold.
constexpr Offer kLocked{"gold_btn", "monster_stats_popup_more_eggs", "monster_stats_popup_lock_desc",
                        "onClickMoreMonsterEggs"};
// For a monster held below its last level.
constexpr Offer kGrowing{"add_xp_btn", "add_monster_xp_btn", "monster_stats_popup_levelup_desc",
                         "onClickLevelUpMonster"};
// For a monster at its last level, which has nothing more to offer.
constexpr Offer kFullGrown{"grey_disabled_btn", "max_level_btn", "monster_stats_popup_no_hero_desc", {}};

void showGrowth(DocumentController& popup, const MonsterToggle& kind);

void fillPopup(DocumentController& popup) {
    // Null when the popup is opened for benefits alone, as showMaxBenefitsClicked() does.
    const MonsterToggle* kind = popup.param("monster_toggle").as<const MonsterToggle>().get();
    // The newer popup is not given a title: it names the monster.
    const Value title = popup.param("title"_k);
    // A given title wins over the kind's name. With neither, the empty title is passed on as it
    // is.
    popup.setLocalizedText("title", title.truthy() || !kind ? title : Value(kind->getName()));
    popup.closeOnClick("close");
    MonsterLevelManager::ListBenefits(popup, Counts::fromValue(popup.param("benefits")));

    // Both functions are published before onload() binds the button to one of them by name.
    popup.publish("onClickMoreMonsterEggs", [&popup] {
        popup.close();
        ItemShop::OpenGoldStore();
    });
    // The kind is not checked here because onload() binds this name only when there is a kind and
    // the city holds its monster.
    popup.publish("onClickLevelUpMonster", [&popup, kind] {
        popup.close();
        MonsterLevelManager(CityMonsterToggle::OfKind(*kind)).showStorePopup();
    });
    onload(popup.document(), kind);
    if (kind)
        showGrowth(popup, *kind);
}

/// How far the city's monster is on its way to the next level, what it gives at its last, and how monsters grow.
void showGrowth(DocumentController& popup, const MonsterToggle& kind) {
    // Bound before the monster is looked up, so the explanation is there for kinds that the city
    // does not hold as well.
    popup.onClick("more_intel_btn", [] { MonsterLevelManager::ShowMoreIntelClicked(); });
    const Ref<CityMonsterToggle> monster = CityMonsterToggle::OfKind(kind);
    if (!monster)
        return;
    const MonsterLevelManager manager(monster);
    // The handler keeps its own copy of the manager, as the local one ends with this function.
    popup.onClick("max_benefits_btn", [manager] { manager.showMaxBenefitsClicked(); });
    popup.show("max_benefits_btn");
    const MonsterLevelManager::XpData xp = manager.getXpData();
    popup.show("monster_xp");
    // Clamped because the experience held can pass what the next level asks: a share of 1.3 still
    // draws 100%, and 0.25 draws 25%.
    popup.setProperty("xp_fill", "width", fmt::format("{}%", std::clamp(xp.xp_perentage, 0.0, 1.0) * 100));
    popup.setText("xp_text", xp.xp_text);
}

} // namespace

void Register() {
    Documents::Register(kDocument, fillPopup);
}

// Can be called for a document other than this popup. That document must then publish the
// functions named in the offers itself.
void onload(UIDocument& document, const MonsterToggle* monster_toggle) {
    if (!monster_toggle)
        return;
    const Ref<CityMonsterToggle> monster = CityMonsterToggle::OfKind(*monster_toggle);
    // The missing monster is tested first, since the second test reads from it.
    const Offer& offer = !monster ? kLocked : monster->isMaxLevel() ? kFullGrown : kGrowing;

    const Subtree popup(&document);
    const Subtree info = popup.within("monster_info");
    info.show({});
    info.setVisible("singleitem_lock", !monster);
    info.setImage("singleitem_img", monster_toggle->getImage());
    // The flag turns the class off as well as on, so a held monster does not keep the locked look.
    info.setClass("singleitem_img", "singleitem_locked", !monster);
    if (monster) {
        info.show("singleitem_lvlbar");
        info.setLocalizedText("singleitem_lvlbar", "bestiary_lvl_text", {{"level", monster->current_level()}});
    }
    info.setLocalizedText("singleitem_desc", offer.description);

    popup.setLocalizedText("button_text", offer.buttonText);
    popup.setClass("button_close", offer.buttonClass);
    if (!offer.handler.empty())
        popup.onClick("button_close", namedHandler(document, std::string(offer.handler)));
}

} // namespace veldrane::MonsterToggleBenefitsPopupVariant

namespace veldrane::MonsterRankRewards {

namespace {

/// The crate of the rank reached, shaken before it opens. A tap on it goes on to the next step of the reward.
void fillChest(DocumentController& chest) {
    const MonsterRank* rank = chest.param("target_rank").as<const MonsterRank>().get();
    if (!rank) {
        chest.close();
        return;
    }
    chest.setLocalizedText("title", "bestiary_chest_title", {{"monster", localize(rank->getName())}});
    chest.closeOnClick("close");
    if (!rank->chest_background_class().empty())
        chest.setClass("chest", rank->chest_background_class());
    if (!rank->particle_effect().empty())
        chest.setClass("particles", rank->particle_effect());
    // The parameters are copied out before close() and not read from the popup after it. Passing
    // on the animation just shown lets LoadAnimation() see that the rank's own chest has been
    // played and go straight to the opening.
    chest.onClick("chest", [&chest, rank] {
        std::vector<std::string> rest;
        for (const Value& name : chest.param("animations").items())
            rest.push_back(name.text());
        const Value response = chest.param("resp");
        const std::string shown = chest.param("last_animation").text();
        chest.close();
        MonsterLevelManager::LoadAnimation(response, rest, *rank, shown);
    });
}

/// The ranks that the crate held, the rank reached first, and what the monster gives at that rank and its level.
void fillRewards(DocumentController& popup) {
    popup.setLocalizedText("title", "bestiary_rewards_title");
    popup.closeOnClick("ok");
    popup.closeOnClick("close");
    const Value response = popup.param("resp");
    // Ranks missing from the sheet are dropped here, so the list can be empty even when the
    // response names some.
    const auto ranks = MonsterLevelManager::GetSortedRanksData(Counts::fromValue(response["monster_ranks"]),
                                                               response["max_rank_uid"].text());
    popup.removeChildren("rank_rows");
    for (const MonsterLevelManager::RankEntry& entry : ranks) {
        // Each rank shows in its crate's colours.
        popup.append("rank_rows",
                     markup("<div class='row {} {}'><img class='icon' src='{}'/><div class='grow'>{}</div>"
                            "<div class='rank_tier'>{}</div><div class='rank_count'>x{}</div></div>",
                            entry.chest_background_class, entry.particle_effect, entry.monster_image,
                            BestiaryCrateRewardsPopupVariant::GetMonsterRows(entry.tier, entry.monster_name),
                            localize("bestiary_rewards_rank", {{"rank", entry.tier}}), comma_format(entry.count)));
    }
    // The code below reads the front entry, which an empty list does not have.
    if (ranks.empty())
        return;
    // The front entry is the rank reached if the response counts it among the ranks, and otherwise
    // the highest tier received.
    const MonsterRank* reached = MonsterRank::GetByUID(ranks.front().uid);
    const MonsterToggle* kind = reached ? reached->toggle() : nullptr;
    const Ref<CityMonsterToggle> monster = kind ? CityMonsterToggle::OfKind(*kind) : nullptr;
    // A monster that the city does not hold is shown at level 1. If the rank has no known kind,
    // the call logs it and leaves the cell as it was.
    MonsterLevelManager::RenderMonsterBenefitCell(ranks.front().uid, monster ? monster->current_level() : 1,
                                                  popup.document());
}

} // namespace

// Ties the two documents to their fill functions, so it has to run before a chest is opened.
void Register() {
    Documents::Register(kChest, fillChest);
    Documents::Register(kRewards, fillRewards);
}

} // namespace veldrane::MonsterRankRewards
