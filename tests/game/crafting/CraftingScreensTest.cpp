/*
 * Runs the crafting screens inside a test client and checks what they open, display and send.
 * Sheets and synced records are the input; the output is read back from open documents, from
 * generated markup or from the scripted server's requests. The fixture supplies basic sheets,
 * recipes and augments, and each test then adds the features and records it needs. Tests that go
 * through the screen advance the client by frames between an action and its check, while the
 * template tests search the returned markup directly.
 */
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/screens/CraftItemDenom.h"
#include "game/crafting/screens/CraftUIHelper.h"
#include "game/crafting/screens/CraftVariant.h"
#include "game/crafting/screens/EnchantersHall.h"
#include "game/crafting/screens/GearSetBadge.h"
#include "game/crafting/screens/ItemEquipmentUtil.h"
#include "game/military/heroes/Hero.h"
#include "platform/rml/Document.h"
#include "support/Screen.h"
#include "support/TestClient.h"
#include "tests/game/crafting/CraftingTestSheets.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Shared ground for the tests: three recipes, three augments and a running game client, built anew
// for each test as gtest does with fixtures.
class CraftingScreens : public testing::Test {
protected:
    // The body runs after the member initialisers below, so the client and its screen already
    // exist when the sheets are defined.
    CraftingScreens() {
        CraftingTestSheets::defineBasics();
        // The axe spells its type with a capital while the sword does not, which lets a test show
        // that the type is matched to a slot regardless of case. Only the sword has benefits,
        // listed under quality 6, so the items synced with item_id 1 and quality 6 have a bonus to
        // show.
        defineSheet("CraftRecipe", R"([
            {"id": 1, "uid": "sword", "_type": "weapon", "output": "sword_name", "image": "sword.svg",
             "requirements": {"iron": 2}, "benefits": {"6": {"march_attack": 0.06}}},
            {"id": 2, "uid": "ring", "_type": "accessory", "output": "ring_name", "requirements": {"iron": 3}},
            {"id": 3, "uid": "axe", "_type": "Weapon", "output": "axe_name", "requirements": {"iron": 2}}])");
        // The augment types mix capitals in the same way as the recipes.
        defineSheet("CraftAugment",
                    R"([{"id": 1, "uid": "aug_a", "type": "Weapon"}, {"id": 2, "uid": "aug_b", "type": "weapon"},
                                        {"id": 3, "uid": "aug_c", "type": "weapon"}])");
    }

    // Looks an item up by its inventory slot, which is the record's key, and not by the recipe id
    // held in item_id.
    static Ref<EmpireCraftItem> item(int slot) { return EmpireCraftItem::Get(std::to_string(slot)); }

    TestClient client{{.game = true}};
    // Takes the client by reference, so it must stay declared after it: members are initialised in
    // declaration order.
    Screen screen{client};
};

// Walks one legendary sword through the states of its corner icon: hidden, partly filled, full and
// empty. Only the feature and the number of filled augment slots change between the checks.
TEST_F(CraftingScreens, TheAugmentCornerCountsTheFilledSlots) {
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", 6}, {"augments", Value{{"1", 5}, {"2", 5}}}});
    EXPECT_EQ(ItemEquipmentUtil::GetCornerIconRightStyling(*item(1)).classes, "corner_icon_right hide")
        << "the feature is off";
    setFeature("CraftAugmentFeature");
    EXPECT_EQ(ItemEquipmentUtil::GetCornerIconRightStyling(*item(1)).image, "enchant_level_right_02.png");
    // Sends the augments alone. The checks that follow rely on item_id and quality staying as the
    // first sync set them. Three filled slots select the image with the max suffix, where two gave
    // the plain numbered one.
    syncRecord("craftitem", "1", {{"augments", Value{{"1", 5}, {"2", 5}, {"3", 5}}}});
    EXPECT_EQ(ItemEquipmentUtil::GetCornerIconRightStyling(*item(1)).image, "enchant_level_right_03_max.png");
    // With no slot filled the icon turns into a plus image rather than a level of 0.
    syncRecord("craftitem", "1", {{"augments", Value::map()}});
    EXPECT_EQ(ItemEquipmentUtil::GetCornerIconRightStyling(*item(1)).image, "enchant_level_right_plus.png");
}

// Covers the outcomes of selecting a slot in order: nothing for slot 0, a notice for a slot still
// closed, a notice for an open slot with no gear to fit it, and finally the list from which a
// piece is equipped.
TEST_F(CraftingScreens, ASlotOpensItsListOrSaysWhyNot) {
    SceneManager::GetInstance().initializeManagedScenes();
    const Ref<Hero> hero = Hero::Get(1);
    ItemEquipmentUtil::SelectSlot(hero, 0);
    client.frame();
    EXPECT_FALSE(screen.isOpen("v_ok_popup.rml"));
    // Slot 7 is the extra accessory slot, which stays closed here because no city bonus unlocks
    // it.
    ItemEquipmentUtil::SelectSlot(hero, 7);
    client.frame();
    EXPECT_EQ(screen.text("content"), "This slot is not open yet.");
    // Each notice is dismissed before the next slot is selected, so the next text read from the
    // content element belongs to the new notice.
    screen.tap("ok_button");
    ItemEquipmentUtil::SelectSlot(hero, 4);
    client.frame();
    // The notice says where gear comes from, since a new player has none.
    const std::string whence = " Gear is forged in the Enchanters hall: tap it in your city, then Forge gear, with the "
                               "materials that hunts on the world map bring.";
    EXPECT_EQ(screen.text("content"), "You have no Weapon to wear." + whence);
    screen.tap("ok_button");
    const Ref<UIDocument> page = screen.open("hero_equipment_V3.rml", {{"hero", hero}});
    // Takes the slot's name from the open page instead of spelling it out, so the test compares
    // the two places with each other and not with a fixed word.
    const std::string helm = screen.text("slot_1/label");
    ItemEquipmentUtil::SelectSlot(hero, 1);
    client.frame();
    EXPECT_EQ(screen.text("content"), "You have no " + helm + " to wear." + whence)
        << "the slot and the notice name it alike";
    screen.tap("ok_button");
    screen.shoot("hero_equipment_slots");
    page->Close();
    client.frame();

    // Four records meet the weapon slot of hero 1. Item 1 is a free sword and fits; item 2 has
    // quality -1, which marks an empty slot; item 3 is worn by hero 2 in slot 4; item 4 is a ring,
    // an accessory.
    syncRecord("hero", "2", {{"level", 3}});
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", 6}});
    syncRecord("craftitem", "2", {{"item_id", 1}, {"quality", -1}});
    syncRecord("craftitem", "3", {{"item_id", 1}, {"quality", 2}, {"equip_hero", 2}, {"equip_slot", 4}});
    syncRecord("craftitem", "4", {{"item_id", 2}, {"quality", 2}});
    ItemEquipmentUtil::SelectSlot(hero, 4);
    // The list is given three frames to appear, while the notices above are read after one.
    client.frames(3);
    ASSERT_TRUE(screen.isOpen("hero_equipment_list.rml"));
    // Element ids in the list are positions counted from 1, not inventory slots. A missing id 2
    // therefore proves that the list has a single entry, whichever item that is.
    EXPECT_TRUE(screen.find("1")) << "the free weapon is offered";
    EXPECT_FALSE(screen.find("2")) << "only one: not the empty slot, the other hero's weapon or the ring";
    screen.tap("equip_btn");
    // The request identifies the piece by its inventory slot, and this is what proves that
    // position 1 holds item 1 and not one of the other three records.
    ScriptedRequest& equip = client.server().next("hero/equip_item");
    EXPECT_EQ(equip.params["invslot_id"_k].integer(), 1);
    EXPECT_EQ(equip.params["equipslot_id"_k].integer(), 4);
    EXPECT_EQ(equip.params["hero_id"_k].integer(), hero->id());
    // The list is expected to be closed only after the server's answer and one more frame.
    equip.answer();
    client.frame();
    EXPECT_FALSE(screen.isOpen("hero_equipment_list.rml")) << "the list closes once the hero wears the weapon";
}

// Owns nothing but the axe, whose recipe type is written Weapon. If types were compared with case,
// the player would seem to own no weapon and the notice would open instead of the list.
TEST_F(CraftingScreens, AnItemTypeInCapitalsFitsItsSlot) {
    SceneManager::GetInstance().initializeManagedScenes();
    syncRecord("craftitem", "5", {{"item_id", 3}, {"quality", 1}});
    ItemEquipmentUtil::SelectSlot(Hero::Get(1), 4);
    client.frames(3);
    EXPECT_FALSE(screen.isOpen("v_ok_popup.rml")) << "no notice that no weapon is owned";
    ASSERT_TRUE(screen.isOpen("hero_equipment_list.rml"));
    // Id 1 is the position in the list; the axe itself lies in inventory slot 5.
    EXPECT_TRUE(screen.find("1"));
}

// Builds one item icon straight into a bare document, without a screen around it, and reads the
// classes that its parts receive from the record and the hero.
TEST_F(CraftingScreens, IconsShowGemsLocksLevelsAndTimedGear) {
    setFeature("FourthGemSlotFeature");
    defineSheet("CraftGem", R"([{"id": 31, "uid": "ruby6", "type": "Ruby", "quality": 6, "image": "ruby.svg"}])");
    // One gem is set and the required level is 12, two above the level 10 that the basic sheets
    // give hero 1, so the level label must turn bad.
    syncRecord("craftitem", "1", {{"item_id", 1}, {"quality", 6}, {"gem1", 31}, {"equip_level", 12}});
    const Ref<UIDocument> page = screen.openMarkup("<div id='items'></div>");
    int tapped = 0;
    // The callback receives the icon's position. As the counter starts at 0, a value of 1 after
    // the click shows both that the callback ran and which position it was given.
    CraftItemDenom icons([&tapped](int position) { tapped = position; });
    const Ref<rml::Element> icon =
        icons.GenerateCraftItemComponent(page->GetElementById("items"), item(1), Hero::Get(1).get());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetId(), "1");
    EXPECT_FALSE(icon->GetElementById("gem1")->IsClassSet("hidden"));
    EXPECT_TRUE(icon->GetElementById("gem_container_4")->IsClassSet("locked"));
    EXPECT_FALSE(icon->GetElementById("gem4")->IsClassSet("hidden")) << "a locked slot shows its frame";
    EXPECT_EQ(icon->GetElementById("star_icon")->GetAttribute("src"), "special_mod_slot.png");
    EXPECT_TRUE(icon->GetElementById("level_label")->IsClassSet("bad")) << "a hero of level 10 for level 12";
    EXPECT_TRUE(icon->GetElementById("breakable_art")->IsClassSet("hidden")) << "normal gear lasts";
    icon->Click();
    EXPECT_EQ(tapped, 1);
    // Adds a frame after the real icon. The size must stay 1, or later icons would be given
    // shifted positions and ids.
    const Ref<rml::Element> empty = icons.GenerateEmptyFrame(page->GetElementById("items"));
    EXPECT_EQ(icons.size(), 1u) << "an empty frame takes no position";
    EXPECT_EQ(empty->GetElementById("bg")->GetAttribute("class"), "empty_bg");
}

// Checks two markup builders by searching their text, with no document opened.
TEST_F(CraftingScreens, TheOverviewSumsRangesAndTheSubTabsMarkTheirEnds) {
    // The core gives 1% to 3% and the piece a fixed 2%. Minimums and maximums are added
    // separately, 0.01 + 0.02 and 0.03 + 0.02, which makes the range 3% to 5%.
    const CraftUIHelper::OverviewItems items{
        .main = CraftUIHelper::OverviewPart{.uid = "core_a6",
                                            .quality = 6,
                                            .benefits_min = {{"march_attack", 0.01}},
                                            .benefits_max = {{"march_attack", 0.03}}},
        .ingredients = {
            {.uid = "piece_b6", .benefits_min = {{"march_attack", 0.02}}, .benefits_max = {{"march_attack", 0.02}}}}};
    // Names the piece as the highlighted part and passes no hidden recipe, so the green text comes
    // from the highlight.
    const std::string rows =
        CraftUIHelper::GenerateOverviewContainer(items, std::string("piece_b6"), std::nullopt, {}, nullptr).str();
    EXPECT_NE(rows.find("3% – 5%"), std::string::npos) << rows;
    EXPECT_NE(rows.find("green_text"), std::string::npos) << "the piece's bonus is lit";

    // The pattern's braces are filled with each tab's name, so weapon becomes tab_weapon. The
    // class names are matched letter by letter, including the spelling smal_toggle.
    const std::string tabs = CraftVariant::constructSubtabRml({"all", "weapon", "set"}, "tab_{}", "showTab").str();
    EXPECT_NE(tabs.find("sub_tab_btn_3 smal_toggle_on"), std::string::npos);
    EXPECT_NE(tabs.find("sub_tab_btn_3_right smal_toggle_off"), std::string::npos);
    EXPECT_NE(tabs.find("id='tab_weapon'"), std::string::npos) << tabs;
}

/// A hidden recipe's rows leave the overview only when its core is in a set and every placed piece is kept out of
/// that set.
TEST_F(CraftingScreens, TheHiddenRecipeRowsGoOnlyWhenEveryPlacedPieceIsKeptOutOfTheCoresSet) {
    setFeature("SetBonusResearchCategory");
    // Only core_a6 belongs to a set; core_free6 is left out so that one case can use a core
    // without a set. Each core has its own hidden recipe below, and both recipes carry a negative
    // bonus.
    defineSheet("CraftSet", R"([{"id": 1, "uid": "set_a", "items": {"core_a6": 1}}])");
    defineSheet("CraftCoreHiddenRecipe", R"([
        {"id": 1, "core_uid": "core_a6", "piece_types": {"b": true}, "benefits_min": {"march_attack": -0.01}},
        {"id": 2, "core_uid": "core_free6", "piece_types": {"b": true}, "benefits_min": {"march_attack": -0.01}}])");
    // This piece names set_a among the sets it is excluded from; the copy below differs in its uid
    // and in having no such exclusion.
    const CraftUIHelper::OverviewPart kept{.uid = "piece_b6",
                                           .quality = 6,
                                           .benefits_min = {{"march_attack", 0.01}},
                                           .benefits_max = {{"march_attack", 0.02}},
                                           .exclude_sets = {"set_a"}};
    CraftUIHelper::OverviewPart taken = kept;
    taken.uid = "piece_c6";
    taken.exclude_sets.clear();
    struct Case {
        const char* what;
        std::string core;
        int recipe;
        std::vector<CraftUIHelper::OverviewPart> pieces;
        bool hiddenRows;
    };
    // The second case shows that one piece taken by the set is enough to keep the rows. With no
    // piece placed there is none that the set takes, so the rows go just as when every piece is
    // kept out.
    const Case cases[] = {
        {"a piece that the set takes", "core_a6", 1, {taken}, true},
        {"one of two pieces kept out", "core_a6", 1, {kept, taken}, true},
        {"every piece kept out", "core_a6", 1, {kept, kept}, false},
        {"no piece placed", "core_a6", 1, {}, false},
        {"a core in no set", "core_free6", 2, {kept}, true},
    };
    for (const Case& test : cases) {
        // Adds the case's description to a failure's message, since all cases share the same
        // checks.
        SCOPED_TRACE(test.what);
        const CraftUIHelper::OverviewItems items{
            .main = CraftUIHelper::OverviewPart{.uid = test.core,
                                                .quality = 6,
                                                .benefits_min = {{"march_attack", 0.01}},
                                                .benefits_max = {{"march_attack", 0.03}}},
            .ingredients = test.pieces};
        // Both highlight arguments are left empty, which keeps highlight colours out of the rows
        // that are searched.
        const std::string rows = CraftUIHelper::GenerateOverviewContainer(items, std::nullopt, std::nullopt, {},
                                                                          CraftCoreHiddenRecipe::Get(test.recipe))
                                     .str();
        // Only the hidden recipe's row of a negative bonus is red here: no bonus row is highlighted.
        EXPECT_EQ(rows.find("red_text min_font_8") != std::string::npos, test.hiddenRows) << rows;
        EXPECT_NE(rows.find("light_text l_text"), std::string::npos) << "the bonus rows stay: " << rows;
    }
}

// Moves the gear enchanting row from hidden, with the feature off, to shown but locked, with the
// feature on and its bonus missing, and clicks the research row in both states.
TEST_F(CraftingScreens, TheHallsRowsFollowTheirGatesAndLocks) {
    // A minimal stand for the hall's page holding the ids of the three rows. The cover starts with
    // the hide class and the gear row without it, so the checks below can only pass if the toggle
    // really changes both.
    const Ref<UIDocument> page = screen.openMarkup(
        "<div id='enchant_gear'><div id='enchant_gear_cover_bg' class='hide'/><div id='enchant_gear_lock_text'/>"
        "<img id='enchant_gear_arrow_right'/></div><div id='research_gear_enchant'/><div "
        "id='research_enchant_cover_bg'/>"
        "<div id='research_enchant_lock_text'/><img id='research_enchant_arrow_right'/>"
        "<div id='open_enchant_application_item_inventory'/><div id='open_enchant_cover_bg'/>"
        "<div id='open_enchant_lock_text'/><img id='open_enchant_arrow_right'/>");
    const Ref<DocumentController> hall = make<DocumentController>();
    hall->attachTo(*page);
    EnchantersHallUpgradeVariant::ToggleGearBuffUI(*hall);
    EXPECT_TRUE(screen.hasClass("enchant_gear", "hide")) << "the feature is off";
    // While the feature is off a click must do nothing, not even explain the lock; the same call
    // opens the popup once the feature is on.
    EnchantersHallUpgradeVariant::ResearchEnchantOnclick(*hall);
    client.frame();
    EXPECT_FALSE(screen.isOpen("msg_popup.rml"));

    setFeature("GearBuffUIInEnchantersHallFeature");
    EnchantersHallUpgradeVariant::ToggleGearBuffUI(*hall);
    EXPECT_FALSE(screen.hasClass("enchant_gear", "hide"));
    EXPECT_FALSE(screen.hasClass("enchant_gear_cover_bg", "hide")) << "locked without the bonus";
    EnchantersHallUpgradeVariant::ResearchEnchantOnclick(*hall);
    client.frame();
    ASSERT_TRUE(screen.isOpen("msg_popup.rml"));
    EXPECT_EQ(screen.text("title"), "Research is locked");
}

// The third argument is the current value and the fifth the new one. An empty current value hides
// its part and the arrow-like separator class, and the new value stands without further decoration
// inside its span.
TEST_F(CraftingScreens, ABenefitRowWithoutACurrentValueShowsOnlyTheNewOne) {
    const std::string row = ImproveGearVariant::GetBenefitsRml("Attack", "", "", "", "+9%", "icon.svg").str();
    EXPECT_NE(row.find("class='hide'"), std::string::npos) << row;
    EXPECT_NE(row.find("for_ltr hide"), std::string::npos);
    EXPECT_NE(row.find("<span class='green_text'>+9%</span>"), std::string::npos);
}

// Passes a name that looks like markup through three templates. Each must escape it, or the name
// would become an element with its own click action.
TEST_F(CraftingScreens, NamesFromOutsideStayTextInEveryTemplate) {
    const std::string name = "<img src='x' onclick='leave()'/>";
    const std::string rows[] = {
        SetbonusSetdetailsPopupVariant::getItemRml("bg.svg", "hide", "", "art.svg", "hide", "light_text", name).str(),
        ImproveGearVariant::GetBenefitsRml(name, "", "1%", "", "+2%", "icon.svg").str(),
        CraftingCraftVariant::createMaterialItemRML("mat_iron1", "", 1, "hide", "hide", "bg.svg", "art.svg", 2, 1, name)
            .str(),
    };
    for (const std::string& row : rows) {
        // Looks for the raw end of the name, which a template's own images cannot contain. A
        // template that escaped only the opening bracket would still fail here.
        EXPECT_EQ(row.find("leave()'/>"), std::string::npos) << row;
        EXPECT_NE(row.find("&lt;img"), std::string::npos) << row;
    }
}

} // namespace
} // namespace veldrane
