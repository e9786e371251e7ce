#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/utils/BonusText.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/presets/EmpireBoostPreset.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/military/heroes/presets/HeroPresetController.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/beast/BeastSkillScene.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "platform/input/Input.h"
#include "platform/rml/Element.h"
#include "support/Journey.h"
#include "support/Records.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

/// The presets that a new player's stronghold opens: boost presets from the item store, hero loadouts from the hero.
class PresetJourney : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    void press(std::string_view id) {
        journey.screen.tap(id);
        journey.client.advance(0.5);
    }
    void tapWhenShown(std::string_view id) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(id); })) << id << " never showed";
        press(id);
    }
    /// Selects what the field holds and types over it, as a player would.
    void retype(std::string_view id, std::string_view text) {
        journey.screen.type(id, "");
        input::Input::GetInstance().pressKey(input::Key::SelectAll);
        journey.screen.type(id, text);
    }
    /// A storm helm, as a finished craft leaves it.
    /// The line of the troop attack that the hero's level gives, which the kingdom counts in its battles.
    static std::string levelsAttack() {
        const CountMap benefits = Hero::GetDefaultHero()->getBenefits();
        const auto attack = benefits.find("troop_attack");
        return attack == benefits.end()
                   ? std::string()
                   : localize("bonus_troop_attack") + localizeBonusByUID(attack->second, "troop_attack", true);
    }

    void giveHelm() {
        journey.sandbox.setRecords(static_cast<std::int64_t>(User::current()->id()),
                                   {{"craftitem", {{"7", craftedPiece(7, 1, 1)}}}});
        ASSERT_TRUE(journey.client.runUntil([] { return EmpireCraftItem::Get("7") != nullptr; }));
    }
    void openLoadoutPage() {
        press("nav_more");
        press("more_hero");
        ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
        tapWhenShown("hero_presets_btn");
        tapWhenShown("edit_preset_btn");
        ASSERT_TRUE(reaches("hero_presets.rml"));
    }
    int saved(const char* classKey, const char* key, Key field = "level"_k) const {
        return journey.sandbox
            .savedPlayer(static_cast<std::int64_t>(User::current()->id()))["records"][classKey][key][field]
            .integer();
    }

    [[nodiscard]] bool reaches(std::string_view document) {
        return journey.client.runUntil([&] { return journey.screen.isOpen(document); });
    }
    /// The drop-down row of a hero loadout slot.
    Ref<rml::Element> loadoutRow(int slot) const {
        for (const Ref<rml::Element>& row : journey.screen.visibleWithClass("preset-row")) {
            const Ref<rml::Element> id = row->GetElementById("preset_slot_id");
            if (id && id->GetInnerText() == std::to_string(slot))
                return row;
        }
        return nullptr;
    }

    Journey journey;
};

TEST_F(PresetJourney, ABoostPresetIsFilledNamedAndActivatedFromTheItemStore) {
    ASSERT_GT(FavorItem::GetByUID("pi_build_boost_10")->getCount(), 0) << "a new player owns a construction boost";
    press("nav_items");
    ASSERT_TRUE(reaches("item_store2.rml"));
    tapWhenShown("presets_btn");
    ASSERT_TRUE(reaches(EmpireBoostPreset::EDIT_PAGE));
    EXPECT_TRUE(journey.screen.isVisible("preset_2")) << "the stronghold opens two presets";
    EXPECT_FALSE(journey.screen.find("preset_3"));

    tapWhenShown("slot_1_1");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    tapWhenShown("use_btn_pi_build_boost_10");
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<EmpireBoostPresetItem> placed = EmpireBoostPresetItem::Get(1, 1, 1);
        return placed && placed->item_id() == FavorItem::GetByUID("pi_build_boost_10")->id();
    }));

    // A boost in its slot comes out again with the slot's own button, and goes back in with the same.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("slot_1_1") == localize("btn_remove"); }));
    press("slot_1_1");
    ASSERT_TRUE(journey.client.runUntil([] { return !EmpireBoostPresetItem::Get(1, 1, 1); }));
    EXPECT_FALSE(
        journey.sandbox.savedPlayer(User::current()->id())["records"]["empire_boost_preset_item"]["1.1.1"].isPresent());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("slot_1_1") == localize("btn_select"); }));
    tapWhenShown("slot_1_1");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    tapWhenShown("use_btn_pi_build_boost_10");
    ASSERT_TRUE(journey.client.runUntil([] { return bool(EmpireBoostPresetItem::Get(1, 1, 1)); }));

    // A second construction boost in the category's other slot would run beside the first: the page asks, and the
    // player's Replace puts it in the first one's place, which empties.
    const int tenPercent = FavorItem::GetByUID("pi_build_boost_10")->id();
    const int quarter = FavorItem::GetByUID("pi_build_boost_25")->id();
    const auto placed = [](int slot) {
        const Ref<EmpireBoostPresetItem> item = EmpireBoostPresetItem::Get(1, 1, slot);
        return item ? item->item_id() : 0;
    };
    const auto placeTwice = [&](std::string_view slot, std::string_view boost) {
        tapWhenShown(slot);
        ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
        tapWhenShown(boost);
        ASSERT_TRUE(reaches("confirm_popup.rml"));
        EXPECT_NE(journey.screen.text("description").find(localize("found_duplicated_boost_preset_item")),
                  std::string::npos)
            << journey.screen.text("description");
        EXPECT_EQ(journey.screen.text("ok"), localize("btn_replace"));
    };
    placeTwice("slot_1_2", "use_btn_pi_build_boost_25");
    journey.screen.shoot("preset_duplicate_boost");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return placed(2) == quarter && placed(1) == 0; }))
        << placed(1) << " " << placed(2);
    // And back: the ten-percent boost in the first slot takes the quarter's place again.
    placeTwice("slot_1_1", "use_btn_pi_build_boost_10");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return placed(1) == tenPercent && placed(2) == 0; }))
        << placed(1) << " " << placed(2);

    // A name that the server fails to take leaves the preset as it was, and the page sends the next one.
    journey.sandbox.fail({.match = "boost_preset/set_description", .count = 1});
    tapWhenShown("rename");
    retype("kb_input", "Masons");
    press("kb_done");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_NE(EmpireBoostPreset::Get(1)->description(), "Masons");
    tapWhenShown("rename");
    retype("kb_input", "Builders");
    press("kb_done");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return EmpireBoostPreset::Get(1) && EmpireBoostPreset::Get(1)->description() == "Builders"; }));
    EXPECT_EQ(journey.screen.text("preset_1"), "Builders");
    journey.screen.shoot("preset_boosts");

    const double owned = FavorItem::GetByUID("pi_build_boost_10")->getCount();
    EXPECT_FALSE(journey.screen.isVisible("last_active")) << "no preset has been activated yet";
    tapWhenShown("activate");
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::HasActiveBuff("buff_build_speed_10"); }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return EmpireBoostPreset::GetLastActivePreset() == EmpireBoostPreset::Get(1) &&
               FavorItem::GetByUID("pi_build_boost_10")->getCount() == owned - 1;
    }));
    // The page names the preset activated last, also while another is shown.
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("last_active") == localize("boost_preset_last_active", {{"name", "Builders"}});
    }));
    tapWhenShown("preset_2");
    EXPECT_TRUE(journey.screen.hasClass("preset_2", "selected"));
    EXPECT_EQ(journey.screen.text("last_active"), localize("boost_preset_last_active", {{"name", "Builders"}}));
    journey.screen.shoot("preset_last_active");
    tapWhenShown("preset_1");

    // With another of the boost in the bag, activating again would replace the boost that runs: the page asks first,
    // and Replace spends the new one.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(tenPercent), {{"item_id", tenPercent}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return FavorItem::GetByUID("pi_build_boost_10")->getCount() == 1; }));
    press("activate");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_NE(journey.screen.text("description").find(localize("has_already_duplicated_active_boost")),
              std::string::npos)
        << journey.screen.text("description");
    journey.screen.shoot("preset_replaces_running_boost");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return FavorItem::GetByUID("pi_build_boost_10")->getCount() == 0; }));
    EXPECT_TRUE(Buff::HasActiveBuff("buff_build_speed_10"));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("confirm_popup.rml"); }));

    // The player's only construction boost is spent: activating again warns of it and sends nothing.
    ASSERT_TRUE(journey.client.settle());
    const auto activations = [this] {
        const std::vector<std::string> sent = journey.sandbox.requests();
        return std::count(sent.begin(), sent.end(), "boost_preset/activate_preset");
    };
    const auto before = activations();
    press("activate");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_NE(journey.screen.text("description").find(localize("not_enough_items_for_activating_boost_preset")),
              std::string::npos)
        << journey.screen.text("description");
    press("ok");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(activations(), before);

    tapWhenShown("reset");
    EXPECT_TRUE(journey.client.runUntil([] { return !EmpireBoostPresetItem::Get(1, 1, 1); }));
}

TEST_F(PresetJourney, AHeroLoadoutIsNamedGivenGearAndWornFromTheHeroPage) {
    giveHelm();
    ASSERT_EQ(EmpireCraftItem::Get("7")->getType(), "helm");
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    // A mark that the kingdom refuses is taken back; the star marks the hero a favourite at once, and the server
    // keeps it so.
    journey.sandbox.fail({.match = "herocard/favorite_toggle", .count = 1});
    press("favorite_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); })) << "the refusal";
    for (int shown = 0; shown < 3 && journey.screen.isOpen("error_popup.rml"); ++shown) {
        const Ref<rml::Element> buttons = journey.screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        journey.screen.tap(buttons->GetChild(0));
        journey.client.frames(2);
    }
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(Hero::current()->flag("favorite"_k));
    EXPECT_FALSE(journey.screen.hasClass("favorite_btn", "on"));
    press("favorite_btn");
    EXPECT_TRUE(journey.screen.hasClass("favorite_btn", "on"));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_TRUE(Hero::current()->flag("favorite"_k));
    EXPECT_TRUE(journey.screen.hasClass("favorite_btn", "on"));
    journey.screen.shoot("hero_favorite");
    // The helm's slot lists the helm; the hero puts it on from there and takes it off again the same way.
    const auto worn = [] { return EmpireCraftItem::Get("7")->integer("equip_hero"_k) == Hero::current()->id(); };
    press("slot_1");
    ASSERT_TRUE(reaches("hero_equipment_list.rml"));
    tapWhenShown("equip_btn");
    ASSERT_TRUE(journey.client.runUntil(worn));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_equipment_list.rml"); }));
    press("slot_1");
    ASSERT_TRUE(reaches("hero_equipment_list.rml"));
    EXPECT_EQ(journey.screen.text("equip_btn"), localize("hero_equipment_unequip_btn"));
    // Taking it off, which the kingdom refuses once, leaves the helm on the hero and the list ready for another tap.
    journey.sandbox.fail({.match = "hero/unequip_item", .count = 1});
    press("equip_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); })) << "the refusal";
    for (int shown = 0; shown < 3 && journey.screen.isOpen("error_popup.rml"); ++shown) {
        const Ref<rml::Element> buttons = journey.screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        journey.screen.tap(buttons->GetChild(0));
        journey.client.frames(2);
    }
    ASSERT_TRUE(journey.client.settle());
    EXPECT_TRUE(worn()) << "the helm stays on";
    ASSERT_TRUE(journey.screen.isOpen("hero_equipment_list.rml"));
    EXPECT_EQ(journey.screen.text("equip_btn"), localize("hero_equipment_unequip_btn"));
    press("equip_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !worn(); }));
    press("nav_back_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_equipment_list.rml"); }));
    tapWhenShown("hero_presets_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(loadoutRow(2)); })) << "two loadouts are open";
    EXPECT_EQ(HeroPreset::GetPresetSlotBonus(), 2);
    // A slot that is still shut tells where more are opened, and leads there: to the academy, which a new city lacks.
    ASSERT_TRUE(journey.client.runUntil([&] { return loadoutRow(3) && loadoutRow(3)->IsVisible(); }));
    journey.screen.tap(loadoutRow(3));
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_NE(journey.screen.text("description").find(localize("hero_preset_go_research_desc")), std::string::npos);
    EXPECT_EQ(journey.screen.text("ok"), localize("hero_preset_go_research_btn"));
    EXPECT_FALSE(journey.screen.isVisible("cancel"));
    press("ok");
    ASSERT_TRUE(reaches("error_popup.rml"));
    EXPECT_NE(journey.screen.text("description").find(localize("more_requirement_academy_content")), std::string::npos);
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_FALSE(HeroPreset::Get("1.3")) << "nothing was asked of the shut slot";
    tapWhenShown("edit_preset_btn");
    ASSERT_TRUE(reaches("hero_presets.rml"));

    retype("preset_name", "Raid");
    press("save_name");
    ASSERT_TRUE(
        journey.client.runUntil([] { return HeroPreset::Get("1.1") && HeroPreset::Get("1.1")->desc() == "Raid"; }));
    press("slot_1");
    tapWhenShown("choice_7");
    ASSERT_TRUE(journey.client.runUntil([] { return HeroPreset::Get("1.1")->getEquipItemOn(1) == 7; }));
    journey.screen.shoot("preset_loadout");
    EXPECT_EQ(journey.screen.text("stats"), levelsAttack() + localize("bonus_troop_defense") + "+1%")
        << "the attack of the hero's level, and the helm's defence, which the hero does not wear yet";
    press("close");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_presets.rml"); }));

    ASSERT_TRUE(journey.client.runUntil([&] { return loadoutRow(1) && loadoutRow(1)->IsVisible(); }));
    // A wear that the kingdom refuses leaves the hero in its own gear.
    journey.sandbox.fail({.match = "hero/use_free_equip_hero_preset", .count = 1});
    journey.screen.tap(loadoutRow(1));
    journey.client.advance(0.5);
    if (journey.screen.isVisible("ok"))
        press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); })) << "the refusal";
    for (int shown = 0; shown < 3 && journey.screen.isOpen("error_popup.rml"); ++shown) {
        const Ref<rml::Element> buttons = journey.screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        journey.screen.tap(buttons->GetChild(0));
        journey.client.frames(2);
    }
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(Hero::current()->integer("preset_slot_id"_k), 0);
    EXPECT_NE(EmpireCraftItem::Get("7")->integer("equip_hero"_k), Hero::current()->id());
    if (!(loadoutRow(1) && loadoutRow(1)->IsVisible()))
        tapWhenShown("hero_presets_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return loadoutRow(1) && loadoutRow(1)->IsVisible(); }));
    journey.screen.tap(loadoutRow(1));
    journey.client.advance(0.5);
    if (journey.screen.isVisible("ok"))
        press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->integer("preset_slot_id"_k) == 1; }));
    EXPECT_TRUE(journey.client.runUntil([] {
        const Ref<EmpireCraftItem> helm = EmpireCraftItem::Get("7");
        return helm && helm->integer("equip_hero"_k) == Hero::current()->id();
    })) << "wearing the loadout puts its helm on the hero";

    // Wearing it again is refused, and the refusal leads to the loadout's own page.
    ASSERT_TRUE(journey.client.settle());
    if (!(loadoutRow(1) && loadoutRow(1)->IsVisible()))
        tapWhenShown("hero_presets_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return loadoutRow(1) && loadoutRow(1)->IsVisible(); }));
    journey.screen.tap(loadoutRow(1));
    ASSERT_TRUE(reaches("error_popup.rml"));
    EXPECT_NE(journey.screen.text("description").find(localize("hero_preset_equipped_desc")), std::string::npos)
        << journey.screen.text("description");
    EXPECT_EQ(journey.screen.text("ok"), localize("edit_preset_txt"));
    press("ok");
    ASSERT_TRUE(reaches("hero_presets.rml"));
    EXPECT_FALSE(journey.screen.isOpen("error_popup.rml"));
    press("close");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_presets.rml"); }));
}

/// A loadout's figures stand for the hero as the loadout would leave it: what the hero has learned outside it comes
/// out, and the helm that the loadout puts on goes in.
TEST_F(PresetJourney, ALoadoutsFiguresTakeOutTheSkillsThatTheHeroHasLearnedOutsideIt) {
    giveHelm();
    // The guard as the kingdom leaves it learned: the skill's level, and its two percent among the hero's bonuses.
    journey.sandbox.setRecords(static_cast<std::int64_t>(User::current()->id()),
                               {{"boundheroskill", {{"1.103", {{"level", 1}, {"type", 0}}}}},
                                {"herobonus", {{"1", {{"troop_defense", 0.02}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return BoundHeroSkill::GetLevel("hskill_guard", 1) == 1; }));
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::GetDefaultHero()->getHeroBonus("troop_defense") >= 0.02; }));
    openLoadoutPage();
    press("slot_1");
    tapWhenShown("choice_7");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return HeroPreset::Get("1.1") && HeroPreset::Get("1.1")->getEquipItemOn(1) == 7; }));
    // The hero's defence as it stands, less the guard's two percent, which the loadout lacks, and with the helm's one.
    const double defence = City::current()->getHeroBonus("troop_defense") - 0.02 + 0.01;
    EXPECT_EQ(journey.screen.text("stats"),
              levelsAttack() + localize("bonus_troop_defense") + localizeBonusByUID(defence, "troop_defense", true));
    EXPECT_EQ(localizeBonusByUID(defence, "troop_defense", true), "+1%") << "the helm's one percent, guard or none";
}

TEST_F(PresetJourney, ALoadoutLearnsSkillsOfItsOwnAndIsEmptiedFromItsPage) {
    giveHelm();
    openLoadoutPage();
    press("slot_1");
    tapWhenShown("choice_7");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return HeroPreset::Get("1.1") && HeroPreset::Get("1.1")->getEquipItemOn(1) == 7; }));

    // Blade asks for vigor: the loadout learns vigor for it, then blade, on points of its own.
    press("preset_skills");
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == NodeProgressionSceneController::STATE::OPENED;
    }));
    journey.screen.shoot("preset_skill_tree");
    tapWhenShown("hskill_blade");
    ASSERT_TRUE(reaches("v_hero_skill_purchase_popup.rml"));
    tapWhenShown("unlock_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_hero_skill", "1.1.101") == 1; }));
    ASSERT_TRUE(journey.client.settle());
    press("learn_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_hero_skill", "1.1.102") == 1; }));
    ASSERT_TRUE(journey.client.settle());
    // The loadout's level is given back to the loadout's points, and learned again.
    press("downgrade_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_hero_skill", "1.1.102") == 0; }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(saved("hero_preset", "1.1", "assigned_points_hero"_k), 1);
    EXPECT_TRUE(journey.screen.hasClass("downgrade_button", "disabled"));
    press("learn_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_hero_skill", "1.1.102") == 1; }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(saved("hero_preset", "1.1", "assigned_points_hero"_k), 2);
    EXPECT_EQ(saved("boundheroskill", "1.101"), 0) << "the hero's own tree is untouched";
    press("close_button");
    for (int i = 0; i < 4 && !journey.screen.isVisible("reset_skills"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }

    tapWhenShown("reset_skills");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("hero_preset", "1.1", "assigned_points_hero"_k) == 0; }));
    EXPECT_EQ(saved("preset_hero_skill", "1.1.102"), 0);
    ASSERT_TRUE(journey.client.settle()) << "the page waits for the answer before it takes another tap";

    // A set piece comes out at a tap; clearing takes out the rest once the player agrees.
    press("slot_1");
    ASSERT_TRUE(journey.client.runUntil([] { return HeroPreset::Get("1.1")->getEquipItemOn(1) == 0; }));
    press("slot_1");
    tapWhenShown("choice_7");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return HeroPreset::Get("1.1") && HeroPreset::Get("1.1")->getEquipItemOn(1) == 7; }));
    press("reset_preset");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return HeroPreset::Get("1.1")->getEquipItemOn(1) == 0; }));
}

/// A helm that a craft leaves while the loadout's helmet slot lists nothing shows in the list at once, and goes in at a
/// tap.
TEST_F(PresetJourney, GearMadeWhileTheLoadoutPageIsOpenJoinsItsListOfPieces) {
    openLoadoutPage();
    press("slot_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("choices") == localize("preset_empty"); }))
        << journey.screen.text("choices");
    giveHelm();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("choice_7"); }))
        << journey.screen.text("choices");
    EXPECT_EQ(journey.screen.text("choices"), EmpireCraftItem::Get("7")->getName());
    press("choice_7");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return HeroPreset::Get("1.1") && HeroPreset::Get("1.1")->getEquipItemOn(1) == 7; }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<rml::Element> slot = journey.screen.find("slot_1");
        const Ref<rml::Element> icon = slot ? slot->GetElementById("icon") : nullptr;
        return icon && !icon->IsClassSet("empty");
    })) << "the slot shows the helm";
    EXPECT_TRUE(journey.screen.text("choices").empty()) << "the list closes with the choice";
}

TEST_F(PresetJourney, AHeroSkillPresetIsFilledFromTheSkillHeaderAndWorn) {
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    tapWhenShown("hero_skills_btn");
    // The stronghold opens the hero's skill presets, which the header offers beside the tree.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("preset_edit"); }));
    journey.screen.shoot("skill_header_presets");
    tapWhenShown("preset_edit");
    ASSERT_TRUE(reaches("v_skill_presets.rml"));
    tapWhenShown("preset_open");
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == NodeProgressionSceneController::STATE::OPENED;
    }));
    ASSERT_TRUE(journey.client.settle());
    journey.screen.shoot("skill_preset_tree");
    EXPECT_TRUE(journey.screen.isVisible("preset_slots")) << "the preset's tree keeps its header";
    tapWhenShown("hskill_vigor");
    ASSERT_TRUE(reaches("v_hero_skill_purchase_popup.rml"));
    press("learn_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_hero_skill", "1.1000001.101") == 1; }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(saved("boundheroskill", "1.101"), 0) << "learned into the preset only";
    press("close_button");

    // The header wears a filled preset at a tap, once the player agrees.
    tapWhenShown("preset_slot_1");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundheroskill", "1.101") == 1; }))
        << "the hero learns what the preset holds";
}

/// The list of skill presets offers Wear only on a filled slot, and wears it from there.
TEST_F(PresetJourney, AFilledHeroSkillPresetIsWornFromThePresetList) {
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    tapWhenShown("hero_skills_btn");
    tapWhenShown("preset_edit");
    ASSERT_TRUE(reaches("v_skill_presets.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("preset_equip"); }));
    EXPECT_TRUE(journey.screen.hasClass("preset_equip", "disabled")) << "an empty preset has nothing to wear";
    tapWhenShown("preset_open");
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == NodeProgressionSceneController::STATE::OPENED;
    }));
    ASSERT_TRUE(journey.client.settle());
    tapWhenShown("hskill_vigor");
    ASSERT_TRUE(reaches("v_hero_skill_purchase_popup.rml"));
    // The kingdom is slow to answer the learn: the player is back on the list before the preset holds it, and the
    // list offers to wear the preset as soon as the answer comes.
    journey.sandbox.fail(
        {.match = "hero/assign_skill_preset_skill", .mode = SandboxFault::Mode::Delay, .count = 1, .seconds = 5});
    press("learn_button");
    press("close_button");
    tapWhenShown("preset_edit");
    ASSERT_TRUE(reaches("v_skill_presets.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("preset_equip"); }));
    const auto filled = [] {
        const Ref<HeroSkillPreset> preset = HeroSkillPreset::SafeGet(Hero::current()->id(), 1);
        return preset && !preset->isEmptyPreset();
    };
    ASSERT_FALSE(filled()) << "the answer came before the list opened";
    EXPECT_TRUE(journey.screen.hasClass("preset_equip", "disabled"));
    ASSERT_TRUE(journey.client.runUntil(filled));
    EXPECT_EQ(saved("preset_hero_skill", "1.1000001.101"), 1);

    // The filled preset can be worn; the player agrees and the hero learns what it holds.
    EXPECT_TRUE(journey.screen.isOpen("v_skill_presets.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("preset_equip", "disabled"); }));
    journey.screen.shoot("skill_preset_list_filled");
    EXPECT_EQ(saved("boundheroskill", "1.101"), 0);
    press("preset_equip");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundheroskill", "1.101") == 1; }))
        << "the hero learns what the preset holds";
}

TEST_F(PresetJourney, ABeastsPresetsAreChosenFilledAndWornFromItsPage) {
    // The sample drake at level 2 with 5 points, and the buff that opens two of its preset slots.
    const auto user = static_cast<std::int64_t>(User::current()->id());
    const std::string city = std::to_string(City::current()->id());
    journey.sandbox.setRecords(
        user, {{"beast_unit",
                {{city + ".1",
                  {{"beast_id", 1}, {"id", 1}, {"level", 2}, {"is_in_city", true}, {"total_skill_points_beast", 5}}}}},
               {"citybuff", {{city + ".6", {{"buff_id", 6}, {"status", 1}, {"start_time", 0}, {"end_time", 4e9}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(SyncedBeastUnit::GetByBeastId(1)); }));
    const auto page = [](std::optional<int> preset) -> Ref<BeastSkillSceneController> {
        const std::string id =
            "beast_drakebeast_skill_category_drake" + (preset ? "preset" + std::to_string(*preset) : std::string());
        const auto live = NodeProgressionSceneController::Instances().find(id);
        if (live == NodeProgressionSceneController::Instances().end())
            return nullptr;
        const Ref<BeastSkillSceneController> scene = live->second.as<BeastSkillSceneController>();
        return scene && scene->getState() == NodeProgressionSceneController::STATE::OPENED ? scene : nullptr;
    };
    SyncedBeastUnit::OpenSkillPage("beast_drake");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(page(std::nullopt)); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("beast_preset_2"); }))
        << "two preset slots are open";
    EXPECT_FALSE(journey.screen.isVisible("beast_preset_3"));
    EXPECT_FALSE(journey.screen.isVisible("beast_preset_equip")) << "the learned tree is worn already";
    journey.screen.shoot("beast_presets");

    press("beast_preset_2");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(page(2)); }));
    page(2)->skillSelected("bskill_scales", nullptr);
    ASSERT_TRUE(reaches("v_hero_skill_purchase_popup.rml"));
    tapWhenShown("fill_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_beast_skill", "1.2.301") == 2; }));
    ASSERT_TRUE(journey.client.settle());
    // A level of the preset's skill goes back to the preset's points.
    tapWhenShown("downgrade_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_beast_skill", "1.2.301") == 1; }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(saved("boundbeastskill", "1.301"), 0) << "the drake's own tree is untouched";
    press("close_button");

    tapWhenShown("beast_preset_equip");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundbeastskill", "1.301") == 1; }))
        << "the drake learns what its preset holds";
    // From the preset's page, the learned tree's button leads back to the drake's own tree, which now holds it.
    ASSERT_TRUE(journey.client.settle());
    tapWhenShown("beast_preset_learned");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(page(std::nullopt)); })) << "the drake's own tree";
    EXPECT_EQ(BoundBeastSkill::Get(1, 301)->level(), 1);
    // Back leaves the drake's tree, which lets go of its page.
    const std::string tree = SceneManager::GetInstance().getActiveSceneName().value_or("");
    ASSERT_TRUE(journey.client.settle());
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName().value_or("") != tree;
    })) << "still on "
        << tree;
    EXPECT_TRUE(journey.client.runUntil([&] { return !page(std::nullopt) && !page(2); }))
        << "the drake's pages are closed";
}

/// Where loadouts are not free, they stay locked on the hero page until the combat research opens; then wearing one
/// takes a loadout scroll of the hero's kind from the item shop, and clearing one takes an eraser, bought with gold
/// when the player holds none.
TEST_F(PresetJourney, WithoutFreeLoadoutsTheLockLeadsToTheAcademyAScrollWearsOneAndABoughtEraserClearsIt) {
    constexpr int kScroll = 4196;
    const auto userId = static_cast<std::int64_t>(User::current()->id());
    // Loadouts then open with the combat research, which asks for an academy of the second level; until then the
    // hero page shows them locked, and the lock tells how Arin's kind opens them and leads to the academy.
    journey.sandbox.setRecords(
        userId, {{"GameFeatureCohort", {{"Global", {{"GearPresetNoResearchFeature", false}}}}},
                 {"building", {{"1.30", {{"building_id", 11}, {"level", 1}, {"unlock_time", 0}}}}},
                 {"EmpireInventory", {{std::to_string(kScroll), {{"item_id", kScroll}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return !GameFeatureProvince::isActive("GearPresetNoResearchFeature") &&
               City::current()->finishedCountForBuilding("building_c_urban_academy") == 1 &&
               FavorItem::GetByUID("pi_loadout_scroll_arin")->getCount() == 1;
    }));
    EXPECT_FALSE(HeroPresetController::ShowPreset());
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("hero_presets_locked_btn"); }));
    EXPECT_FALSE(journey.screen.isVisible("hero_presets_btn"));
    journey.screen.shoot("preset_loadouts_locked");
    press("hero_presets_locked_btn");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_NE(journey.screen.text("description").find(localize("hero_preset_unlock_research_desc")), std::string::npos)
        << journey.screen.text("description");
    EXPECT_EQ(journey.screen.text("ok"), "Go to the academy");
    EXPECT_FALSE(journey.screen.isVisible("cancel"));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("confirm_popup.rml"); }));
    // The academy opens on the combat tree, which tells that it waits for the academy's second level.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("research_scene_anchored.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.client.advance(1);
    journey.screen.shoot("preset_loadouts_locked_academy");
    Popup::CloseAll();
    closeAllNavDocuments();

    journey.sandbox.setRecords(userId, {{"building", {{"1.30", {{"level", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return HeroPresetController::ShowPreset(); }));
    giveHelm();
    openLoadoutPage();
    press("slot_1");
    tapWhenShown("choice_7");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return HeroPreset::Get("1.1") && HeroPreset::Get("1.1")->getEquipItemOn(1) == 7; }));
    press("close");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_presets.rml"); }));

    ASSERT_TRUE(journey.client.runUntil([&] { return loadoutRow(1) && loadoutRow(1)->IsVisible(); }));
    journey.screen.tap(loadoutRow(1));
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    EXPECT_EQ(journey.screen.text("title"), localize("equip_hero_preset_title"));
    EXPECT_EQ(journey.screen.text("name"), "Arin's Loadout Scroll");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("accept"); }));
    journey.screen.shoot("preset_loadout_scroll");
    // While the scroll's popup is open the hero page shows the loadout's helm; when the kingdom fails the scroll,
    // the page shows the hero's own slots again, and the scroll is kept.
    const auto helmShown = [&] {
        const Ref<rml::Element> slot = journey.screen.find("slot_1");
        const Ref<rml::Element> icon = slot ? slot->GetElementById("icon") : nullptr;
        return icon && !icon->IsClassSet("empty");
    };
    ASSERT_TRUE(journey.client.runUntil(helmShown)) << "the loadout's helm, previewed";
    journey.sandbox.fail({.match = "inventory/use_equip_hero_preset", .count = 1});
    press("accept");
    ASSERT_TRUE(journey.client.runUntil([&] { return !helmShown(); })) << "the preview is called off";
    EXPECT_EQ(FavorItem::GetByUID("pi_loadout_scroll_arin")->getCount(), 1);
    EXPECT_NE(Hero::current()->integer("preset_slot_id"_k), 1);
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.settle());

    ASSERT_TRUE(journey.client.runUntil([&] { return loadoutRow(1) && loadoutRow(1)->IsVisible(); }));
    journey.screen.tap(loadoutRow(1));
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("accept"); }));
    press("accept");
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->integer("preset_slot_id"_k) == 1; }));
    EXPECT_TRUE(journey.client.runUntil([] {
        const Ref<EmpireCraftItem> helm = EmpireCraftItem::Get("7");
        return helm && helm->integer("equip_hero"_k) == Hero::current()->id();
    })) << "the scroll puts the loadout's helm on the hero";
    EXPECT_TRUE(journey.client.runUntil([] { return FavorItem::GetByUID("pi_loadout_scroll_arin")->getCount() == 0; }));
    Popup::CloseAll();

    // Clearing it offers the eraser, which the player buys with gold.
    ASSERT_TRUE(journey.client.settle());
    tapWhenShown("edit_preset_btn");
    ASSERT_TRUE(reaches("hero_presets.rml"));
    const double gold = User::current()->favor();
    press("reset_preset");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    EXPECT_EQ(journey.screen.text("title"), localize("reset_hero_preset_title"));
    EXPECT_EQ(journey.screen.text("name"), "Arin's Loadout Eraser");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("accept").starts_with("Buy and use"); }))
        << journey.screen.text("accept");
    journey.screen.shoot("preset_loadout_eraser");
    press("accept");
    ASSERT_TRUE(journey.client.runUntil([] { return HeroPreset::Get("1.1")->getEquipItemOn(1) == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return User::current()->favor() == gold - 30; })) << "the eraser's price";
    EXPECT_EQ(FavorItem::GetByUID("pi_loadout_eraser_arin")->getCount(), 0) << "bought and used at once";

    // An officers' school of the second level makes loadout changes free: the scroll's popup then uses none.
    journey.sandbox.setRecords(userId,
                               {{"building", {{"1.52", {{"building_id", 52}, {"level", 2}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return HeroPreset::GetFreePresetEquipBonus() > 0; }));
    ASSERT_TRUE(journey.client.settle());
    press("close");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_presets.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return loadoutRow(2) && loadoutRow(2)->IsVisible(); }));
    journey.screen.tap(loadoutRow(2));
    ASSERT_TRUE(reaches("error_popup.rml"));
    EXPECT_NE(journey.screen.text("description").find(localize("hero_preset_equipping_empty")), std::string::npos);
    press("ok");
    ASSERT_TRUE(reaches("hero_presets.rml"));
    press("slot_1");
    tapWhenShown("choice_7");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return HeroPreset::Get("1.2") && HeroPreset::Get("1.2")->getEquipItemOn(1) == 7; }));
    press("close");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_presets.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return loadoutRow(2) && loadoutRow(2)->IsVisible(); }));
    journey.screen.tap(loadoutRow(2));
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("accept"); }));
    EXPECT_EQ(journey.screen.text("accept"), localize("btn_use")) << "nothing to buy while changes are free";
    journey.screen.shoot("preset_loadout_free_change");
    press("accept");
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->integer("preset_slot_id"_k) == 2; }))
        << journey.screen.text("description");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(FavorItem::GetByUID("pi_loadout_scroll_arin")->getCount(), 0) << "no scroll was held or taken";
}

} // namespace
} // namespace veldrane
