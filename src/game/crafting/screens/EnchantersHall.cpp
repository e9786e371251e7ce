/*
 * Drives the rows of the enchanters hall and supplies display helpers for the gear improvement
 * page. Each hall row is described by a constant table entry; toggle() draws it as hidden, locked
 * or open, and act() repeats the same checks at the click before it opens the target or explains
 * the lock. The improvement helpers build benefit markup, set the item's header and keep one cost
 * watcher per open page: LoadCost creates and fills it, Onload binds it to the page, and closing
 * the page drops it.
 */
#include "game/crafting/screens/EnchantersHall.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/utils/BonusText.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/city/City.h"
#include "game/crafting/Craft.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/GearBuff.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/ResearchCategory.h"
#include "game/rules/requirements/RequirementListUtil.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"

namespace veldrane {

namespace EnchantersHallUpgradeVariant {

namespace {

// One row of the hall. The element, cover, lockText and arrow fields are element ids, feature is
// the switch that shows the row, bonus is the city bonus that unlocks it, and the three lock
// fields are the texts of the popup. The entries are initialised by position, so the order of the
// fields must not change without them.
struct Row {
    std::string_view element;
    std::string_view feature;
    std::string_view bonus;
    std::string_view lockTitle;
    std::string_view lockDescription;
    std::string_view lockButton;
    std::string_view cover;
    std::string_view lockText;
    std::string_view arrow;
};

constexpr Row kImprove{"improve_gear_quality",
                       "CraftImprovableFeature",
                       "unlock_improve_gear",
                       "enchanters_hall_gear_upgrade_locked_title",
                       "enchanters_hall_gear_upgrade_locked_desc",
                       "enchanters_hall_gear_upgrade_locked_btn",
                       "cover_bg",
                       "improvement_lock_text",
                       "arrow_right"};
constexpr Row kEngineer{"engineer_gear",
                        "GearImprovementFeature",
                        "unlock_engineering",
                        "enchanters_hall_gear_improvement_locked_title",
                        "enchanters_hall_gear_improvement_locked_desc",
                        "enchanters_hall_gear_improvement_locked_btn",
                        "engineer_cover_bg",
                        "engineer_lock_text",
                        "engineer_arrow_right"};
// This row and the next two share one feature and one bonus, so they appear and unlock together;
// they differ in their elements and lock texts.
constexpr Row kEnchant{"enchant_gear",
                       "GearBuffUIInEnchantersHallFeature",
                       "unlock_enchanters_hall_gear_enchant",
                       "enchanters_hall_enchant_gear_locked_title",
                       "enchanters_hall_enchant_gear_locked_desc",
                       "enchanters_hall_enchant_gear_locked_btn",
                       "enchant_gear_cover_bg",
                       "enchant_gear_lock_text",
                       "enchant_gear_arrow_right"};
constexpr Row kResearch{"research_gear_enchant",
                        "GearBuffUIInEnchantersHallFeature",
                        "unlock_enchanters_hall_gear_enchant",
                        "enchanters_hall_research_enchant_locked_title",
                        "enchanters_hall_research_enchant_locked_desc",
                        "enchanters_hall_research_enchant_locked_btn",
                        "research_enchant_cover_bg",
                        "research_enchant_lock_text",
                        "research_enchant_arrow_right"};
constexpr Row kInventory{"open_enchant_application_item_inventory",
                         "GearBuffUIInEnchantersHallFeature",
                         "unlock_enchanters_hall_gear_enchant",
                         "enchanters_hall_open_enchant_inventory_locked_title",
                         "enchanters_hall_open_enchant_inventory_locked_desc",
                         "enchanters_hall_open_enchant_inventory_locked_btn",
                         "open_enchant_cover_bg",
                         "open_enchant_lock_text",
                         "open_enchant_arrow_right"};

// Any bonus above zero unlocks the row. Without a current city it counts as locked.
bool unlocked(const Row& row) {
    const Ref<City> city = City::current();
    return city && city->getCityBonus(row.bonus) > 0;
}

void showLock(DocumentController& page, const Row& row) {
    // The callback keeps the page's data and not the page, so it does not depend on the page when
    // the player answers.
    const Value hall = page.data();
    CommonPopups::Message({.title = row.lockTitle,
                           .description = row.lockDescription,
                           .buttons = {{.text = row.lockButton}},
                           .callback = [hall](int index) {
                               // Index 0 is the popup's one button, which leads to the building's
                               // upgrade; any other index does nothing.
                               if (index == 0)
                                   BuildingUtils::showUpgradeBuilding(hall);
                           }});
}

// A row whose feature is off does nothing at all, not even the lock popup. Both checks are made at
// the click, so a bonus gained after the row was drawn already counts.
void act(DocumentController& page, const Row& row, const std::function<void()>& open) {
    if (!GameFeatureProvince::isActive(row.feature))
        return;
    if (unlocked(row))
        open();
    else
        showLock(page, row);
}

void pushEquipment(std::string_view group, bool buffs) {
    // The group selects the gear that the equipment page lists, and hide_footer makes that page
    // drop its footer.
    Value params{{"group", group}, {"hide_footer", true}};
    if (buffs) {
        params.set("single_tab"_k, Craft::kAllTab);
        // The equipment page calls this for each item and leaves out those answered with false. A
        // value that is not a crafted item also gives false.
        params.set("filter"_k, scriptValue([](const Value& item) {
                       const Ref<EmpireCraftItem> crafted = item.as<EmpireCraftItem>();
                       return crafted && GearBuff::CanBuff(*crafted);
                   }));
    }
    pushDocument("crafting_equipment.rml", params);
}

// When open, the cover and the lock text are hidden and the arrow shows; when locked, both show
// and the arrow image becomes a lock. Each class is set both ways, so a later call can undo an
// earlier one.
void toggle(DocumentController& page, const Row& row) {
    page.setClass(row.element, "hide", !GameFeatureProvince::isActive(row.feature));
    const bool open = unlocked(row);
    page.setClass(row.cover, "hide", open);
    page.setClass(row.lockText, "hide", open);
    page.setImage(row.arrow, open ? "arrow_right.png" : "lock_icon.png");
}

} // namespace

void ImproveGearQualityOnclick(DocumentController& page) {
    act(page, kImprove, [] { pushEquipment(Craft::kImprove, false); });
}

void EngineerGearOnclick(DocumentController& page) {
    act(page, kEngineer, [] { pushEquipment(Craft::kEngineer, false); });
}

// Passing true adds the buff filter, so only gear that can take a buff is listed.
void EnchantGearOnclick(DocumentController& page) {
    act(page, kEnchant, [] { pushEquipment(Craft::kBuff, true); });
}

void ResearchEnchantOnclick(DocumentController& page) {
    act(page, kResearch, [] {
        // The hero and the city are read at the click, not when the page was loaded.
        const HeroesSourceContext source({Hero::current()}, City::current());
        ResearchConstant::OpenCategory(source, "research_gear_buff");
    });
}

void OpenEnchantInventoryOnclick(DocumentController& page) {
    act(page, kInventory, [] {
        // Runs when a reagent in the table is picked; a value that is not a definition is ignored.
        const auto cellCallback = [](const Value& item) {
            const StaticData* definition = item.as<StaticData>().get();
            if (!definition)
                return;
            PageView::LoadPopup("single_item_popup",
                                {{"item_id", definition->uid()},
                                 {"title", localize("reagents_title")},
                                 {"use_custom_gold_btn", true},
                                 {"gold_btn_label", localize("singleitempopup_getmore_btn")},
                                 {"gold_btn_callback", scriptValue([] {
                                      // The popup's gold button is relabelled and leads to the
                                      // sale of gear buffs.
                                      PromotionController::showContextualSale(FavorView::PAGE_GEAR_BUFFS,
                                                                              BIClientController::kReferrerItemStore);
                                  })}});
        };
        PageView::PushOnActiveScene("build_arcaneum_upgrade_reagents", "reagent_table",
                                    {{"favor_type", FavorItemConstants::kTypeReagent},
                                     {"use_display_setting_colors", true},
                                     {"callback", scriptValue(cellCallback)}},
                                    "v_item_denom_table.rml");
    });
}

void ToggleGearImprovement(DocumentController& page) {
    toggle(page, kImprove);
}

void ToggleGearEngineering(DocumentController& page) {
    toggle(page, kEngineer);
}

// The three enchanting rows hang on the same feature and bonus, so one call redraws them together.
void ToggleGearBuffUI(DocumentController& page) {
    for (const Row* row : {&kEnchant, &kResearch, &kInventory})
        toggle(page, *row);
}

} // namespace EnchantersHallUpgradeVariant

namespace ImproveGearVariant {

namespace {

/// The watcher of the costs, kept with its page.
struct CostWatchers {
    // Keyed by the page's address. The entry must go when the page closes, since a later page
    // could be created at the same address and would find the old watcher.
    std::map<const DocumentController*, Ref<Watcher>> byPage;
};

} // namespace

std::string GetNewBenefitsDifferentValue(double value, std::string_view bonusUid) {
    return localizeBonusByUID(value, bonusUid, true);
}

// Nothing is filtered or merged here: the four maps are taken by value and moved, in order, into
// the result.
BenefitsToShow GetBenefitsToShow(CountMap benefits, CountMap newBenefits, CountMap currentBonusBenefits,
                                 CountMap newBonusBenefits) {
    return {std::move(benefits), std::move(newBenefits), std::move(currentBonusBenefits), std::move(newBonusBenefits)};
}

// Wraps the icon in an image and leaves the rest to the overlay form. The two class names are
// ignored, so passing others changes nothing.
Markup GetBenefitsRml(std::string_view bonusName, std::string_view /*valueClass*/, std::string_view currentValue,
                      std::string_view /*newValueClass*/, std::string_view newValue, std::string_view categoryIcon) {
    return GetBenefitsRmlItemOverlay(
        bonusName, {}, currentValue, {}, newValue,
        markup("<img class='boost_item_icon vertical_align_block' src='{}'/>", categoryIcon));
}

Markup GetBenefitsRmlItemOverlay(std::string_view bonusName, std::string_view /*valueClass*/,
                                 std::string_view currentValue, std::string_view /*newValueClass*/,
                                 std::string_view newValue, const Markup& overlay) {
    // Without a current value, that value and the arrow are hidden and only the new one remains:
    // 10% and 15% read as 10% >> 15%, while an empty current value leaves 15% alone.
    const bool noCurrent = currentValue.empty();
    return markup("<div class='boost_item'>{}"
                  "<h4 class='boost_item_name vertical_align_block' donttranslate='true'>{}</h4>"
                  "<h4 class='boost_item_value vertical_align_block' donttranslate='true'>"
                  "<span class='{}'>{}</span><span class='{}'>&nbsp;&gt;&gt;&nbsp;</span>"
                  "<span id='for_rtl' class='for_rtl hide'>&nbsp;&lt;&lt;&nbsp;</span>"
                  "<span class='green_text'>{}</span></h4></div>",
                  overlay, bonusName, noCurrent ? "hide" : "", currentValue, noCurrent ? "for_ltr hide" : "for_ltr",
                  newValue);
}

void LoadCost(const RequirementResult& result, DocumentController& page) {
    auto& watchers = Runtime::get<CostWatchers>().byPage;
    Ref<Watcher>& watcher = watchers[&page];
    // The watcher is made on the first call for a page and reused after that, so the close handler
    // is registered only once however often the costs are reloaded.
    if (!watcher) {
        watcher = make<Watcher>();
        page.onClose([&page] { Runtime::get<CostWatchers>().byPage.erase(&page); });
    }
    RequirementListUtil::SyncReqsToWatcher(result, *watcher, "reqs"_k);
}

void Onload(DocumentController& page) {
    auto& watchers = Runtime::get<CostWatchers>().byPage;
    // Uses find and not the index operator, so no empty entry is left behind for a page without
    // costs. Such a page is bound to an empty value; LoadCost has to run first for its watcher to
    // be bound.
    const auto found = watchers.find(&page);
    page.bind({{"data", found == watchers.end() ? Value() : Value(found->second)}});
}

// An item of quality 3 with one level gained shows level 3 now and level 4 next. If the item
// cannot improve, the next name is left untouched.
void DisplayHeaderName(DocumentController& page, const EmpireCraftItem& item, int levelsGained) {
    const std::string name = item.getName(true);
    page.setText("current_item_name", name + " " + localize("lvl_quality", {{"level", item.quality()}}));
    if (item.canImproveQuality())
        page.setText("next_lvl_item_name",
                     name + " " + localize("lvl_quality", {{"level", item.quality() + levelsGained}}));
}

// Puts the page into its maxed-out state: the button is disabled, the comparison and the costs are
// hidden, and the notice appears. It works one way, as no helper here removes these classes again.
void disableUI(DocumentController& page) {
    page.setClass("improve_btn", "disabled_btn", true);
    page.setClass("improve_btn", "disabled", true);
    for (const std::string_view id :
         {"info_arrow", "next_lvl_item_name", "item_icon_container_r", "main_frame", "costs_panel"})
        page.setClass(id, "hide", true);
    // The left icon swaps its side-by-side class for the plain one, because the right icon has
    // just been hidden.
    page.setClass("item_icon_container_l", "item_icon_container_l", false);
    page.setClass("item_icon_container_l", "item_icon_container", true);
    page.setClass("maxed_out_container", "hide", false);
}

} // namespace ImproveGearVariant

} // namespace veldrane
