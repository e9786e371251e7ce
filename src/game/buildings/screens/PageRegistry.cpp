/*
 * Maps the uid of a building kind to the page that opens for it, with the texts and checks that
 * belong to that page. The table kEntries holds the data, and All and Find give read access to it.
 * Where pushing a document is not enough, an entry points at one of the openers above the table,
 * which takes the building data, may add to it, and then opens a page, shows a popup, collects or
 * does nothing. Feature switches and bonuses are read at the time of the call, so the same entry
 * can lead elsewhere later.
 */
#include "game/buildings/screens/PageRegistry.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/production/CityBuildingProduction.h"
#include "game/military/heroes/beasts/BeastUtils.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/store/PromotionController.h"
#include "game/store/chests/CertificateDeposit.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "platform/app/ServerTime.h"

namespace veldrane::PageRegistry {

namespace {

bool isOn(std::string_view feature) {
    return GameFeatureProvince::isActive(feature);
}

bool inTutorial() {
    return PlayerContext::tutorialLeads();
}

// The result goes where the other openers pass a text key as the title. An unknown uid gives an
// empty key.
std::string nameKeyOf(std::string_view uid) {
    const Building* kind = Building::GetByUID(uid);
    return kind ? kind->getName() : std::string();
}

// Changes data in place. Where both have a key, the value of extra stays because it is set last:
// slot 3 in data and slot 5 in extra leave slot 5.
void mergeInto(Value& data, const Value& extra) {
    for (const auto& [key, value] : extra.fields())
        data.set(key, value);
}

// Pages that are views, or lie behind a feature

void blackMarket(Value& data, const Value&) {
    // A view is pushed with a title key and a name without ".rml", while pushDocument takes the
    // whole file name. The rml_name of the entry is not read here, so a renamed page has to be
    // changed both here and in the table.
    PageView::Push("building_u_black_market_display_name", "build_city_market_upgrade", data);
}

void arcanaeum(Value& data, const Value&) {
    PageView::Push("arcanaeum_building_title", "build_arcanaeum_upgrade", data);
}

void artificersShop(Value& data, const Value&) {
    // Title and view go by "vanity" here, so a search for the uid building_u_artificers_shop does
    // not lead to them.
    PageView::Push("vanity_building_title", "build_vanity_upgrade", data);
}

void heroGarrison(Value& data, const Value&) {
    PageView::Push("garrisonedhero_building_title", "build_garrison_upgrade", data);
}

void commandersHall(Value& data, const Value&) {
    PageView::Push("commanders_hall_building_title", "build_commanders_hall_upgrade", data);
}

void runecastHall(Value& data, const Value&) {
    PageView::Push("runecast_hall_building_title", "build_runecast_hall_upgrade", data);
}

void barracksConvertHall(Value& data, const Value&) {
    PageView::Push("barracks_convert_hall_building_title", "build_barracks_convert_hall_upgrade", data);
}

void enchantersHall(Value& data, const Value&) {
    // With the feature off, the tap has no effect and no notice appears. The openers below that
    // test a single feature and have no else branch behave the same way.
    if (isOn("EnchantersHallFeature"))
        pushDocument("build_enchanters_hall_upgrade.rml", data);
}

void mythicForge(Value& data, const Value&) {
    if (isOn("MythicForgeFeature"))
        pushDocument("build_mythic_forge_upgrade.rml", data);
}

void allianceDungeon(Value& data, const Value&) {
    if (isOn("AlliancePrizeCaveFeature"))
        pushDocument("build_alliance_prize_cave_upgrade.rml", data);
}

void oracleTemple(Value& data, const Value&) {
    // The title comes from the building definition and so follows a change of the name there,
    // while the name of the view is fixed here.
    if (isOn("ItemConvertFeature"))
        PageView::Push(nameKeyOf("building_u_oracle_temple"), "build_oracletemple_upgrade", data);
}

void troopPromoHall(Value& data, const Value&) {
    if (isOn("TroopPromotionFeature"))
        PageView::Push(nameKeyOf("building_u_troop_promo_hall"), "build_troop_promo_hall_upgrade", data);
}

void fishingHut(Value& data, const Value&) {
    if (isOn("FishingMinigame"))
        PageView::Push("build_fishing_hut_title", "build_fishing_hut_upgrade", data);
}

void casino(Value& data, const Value&) {
    // Both conditions must hold: even an enabled casino stays shut while the tutorial leads, and
    // then nothing is shown.
    if (EmpireCas::IsCasinoBuildingEnabled() && !inTutorial())
        pushDocument("casino_root.rml", data);
}

void convertLab(Value& data, const Value&) {
    // This switch decides whether anything opens at all; the next one merely picks the page. With
    // ConvertLabV2Feature on and this one off, nothing opens.
    if (!isOn("ConvertLabItemConvertFeature"))
        return;
    if (isOn("ConvertLabV2Feature"))
        PageView::Push(nameKeyOf("building_u_convert_lab"), "build_convert_lab_upgrade_v2", data);
    else
        pushDocument("build_convert_lab_upgrade.rml", data);
}

void pantheon(Value& data, const Value&) {
    // Unlike the convert lab, the pantheon opens either way. The switch chooses between a view and
    // a document, which is why the two branches call different functions.
    if (isOn("PantheonFeatureV2"))
        PageView::Push("building_u_pantheon_display_name", "build_pantheon_v2", data);
    else
        pushDocument("build_pantheon_upgrade.rml", data);
}

void bestiary(Value& data, const Value&) {
    pushDocument(isOn("MonsterLevelingFeature") ? "build_bestiary_level_upgrade.rml" : "build_bestiary_upgrade.rml",
                 data);
}

// Pages that a bonus unlocks

void showLockedNotice(std::string_view titleKey, std::string_view messageKey) {
    // Callers pass text keys, and the popup receives finished texts.
    Popup::LoadModal("build_popup_no_image.rml", {{"title", localize(titleKey)}, {"message", localize(messageKey)}});
}

// Three text keys are built from the prefix: "unlock_fusion_popup" gives
// "unlock_fusion_popup_title", "unlock_fusion_popup_desc" and
// "unlock_fusion_popup_goldstore_desc". A new prefix needs a text for each of them. The banner is
// an image name and is passed on as it is.
void showUnlockPopup(const std::string& keyPrefix, std::string_view banner) {
    Popup::LoadModal("unlock_popup.rml", {{"title", localize(keyPrefix + "_title")},
                                          {"top_desc", localize(keyPrefix + "_desc")},
                                          {"bottom_desc", localize(keyPrefix + "_goldstore_desc")},
                                          {"banner", banner}});
}

void pushTreasury(Value& data, int type) {
    // Both treasuries share one document, and this field is what tells them apart, so it has to be
    // in data before the push.
    data.set("treasury_type"_k, type);
    pushDocument("build_treasury_upgrade.rml", data);
}

void treasury(Value& data, const Value&) {
    // The feature is tested before the bonus, which gives three outcomes: silence with the feature
    // off, a notice with the feature on and a bonus of 0, and the page with a bonus of 1.
    if (!isOn("TreasuryFeature"))
        return;
    // This and the other bonus checks here need a current city when they run.
    if (City::current()->getCityBonus("unlock_treasury") > 0)
        pushTreasury(data, CertificateDeposit::kTreasury);
    else
        showLockedNotice("buildpopupnoimage_treasury_title", "buildpopupnoimage_treasury_message");
}

// Used by the opener and as is_locked of the entry, so a caller that asks beforehand gets the
// answer the tap will act on. The bonus comes from the hero here, while the other treasury asks
// for one of the city.
bool isSpeedupTreasuryLocked() {
    return City::current()->getHeroBonus("unlock_speedup_treasury") <= 0;
}

void speedupTreasury(Value& data, const Value&) {
    if (isSpeedupTreasuryLocked())
        showUnlockPopup("unlock_speedup_treasury_popup", "combat_report_timetreasury_image.png");
    else
        pushTreasury(data, CertificateDeposit::kSpeedupTreasury);
}

bool isCemeteryLocked() {
    // A bonus of 0 locks the cemetery and 1 opens it. The opener and the is_locked field of the
    // entry share this test, so a changed threshold belongs here and not in the opener.
    return City::current()->getCityBonus("unlock_graveyard") < 1;
}

void cemetery(Value& data, const Value&) {
    if (isCemeteryLocked())
        showLockedNotice("buildpopupnoimage_graveyard_title", "buildpopupnoimage_graveyard_message");
    else
        pushDocument("build_graveyard_upgrade.rml", data);
}

// Kept apart from the bonus check because bannerStand has to tell a stand that is not offered at
// all from one that is offered but not yet unlocked.
bool areBannersOffered() {
    return isOn("CityBannerFeature") && !inTutorial();
}

bool isBannerStandLocked() {
    // A stand that is not offered counts as locked whatever the bonus is, and the bonus is then
    // not looked up.
    return !areBannersOffered() || City::current()->getCityBonus("unlock_banner_stand") <= 0;
}

void bannerStand(Value& data, const Value&) {
    // With a bonus of 1, the feature on and no tutorial, the page opens. With a bonus of 0 under
    // the same conditions, the popup shows how to unlock it. During the tutorial or with the
    // feature off, neither appears, whatever the bonus.
    if (!isBannerStandLocked())
        pushDocument("build_banner_stand_upgrade.rml", data);
    else if (areBannersOffered())
        Popup::LoadModal("unlock_empire_banner_popup.rml");
}

void fusion(Value& data, const Value&) {
    // There is no feature switch here, so the tap leads either to the page or to the popup.
    if (City::current()->getHeroBonus("unlock_fusion") > 0)
        pushDocument("build_fusion_upgrade.rml", data);
    else
        showUnlockPopup("unlock_fusion_popup", "fusionbuilding_unlock_banner.png");
}

// Pages that take the extra parameters

void barracks(Value& data, const Value& extra) {
    // The merge has to come before the push, since the page is handed data alone. It also lets a
    // caller replace a field of the building data by passing one of the same name.
    mergeInto(data, extra);
    pushDocument("build_barracks_upgrade.rml", data);
}

void troopTraining(Value& data, const Value& extra) {
    mergeInto(data, extra);
    // Opens as a popup, not as a pushed page. The "ran" and "cav" barracks share this opener,
    // which does not ask for the kind; what differs between them has to come in data.
    PageView::LoadPopup("troop_training", data);
}

void missileSilo(Value& data, const Value& extra) {
    mergeInto(data, extra);
    pushDocument("build_missile_silo_upgrade.rml", data);
}

// The common path of the three beast buildings, which differ in uid and title prefix. Unlike in
// the barracks openers, extra is not merged into data: its title and page are read, and the rest
// of it does not reach the page.
void pushBeastPage(std::string_view uid, const std::string& titlePrefix, const Value& data, const Value& extra) {
    const Ref<City> city = City::current();
    const Ref<SyncedBuilding> building = city->getBuildingAtSlot(data["slot"_k].integer());
    // Still waiting when both times are equal: an unlock_time of 1000 shows the progress popup at
    // server time 1000, and the beast page opens after that. If no building is found in the slot,
    // the wait is skipped.
    if (building && building->unlock_time() >= serverTime()) {
        pushDocument("ascended_city_progress_popup.rml", data);
        return;
    }
    const BeastUtils::MultiBeastGates gates = BeastUtils::GetFeaturesAndBonusesFromBuildingUid(uid);
    // The selection view needs both features and a bonus above 0. If one of the three is missing,
    // the view for a single beast opens.
    const bool keepsSeveral = isOn(gates.multiDefenseFeature) && isOn(gates.multiOffenseFeature) &&
                              city->getHeroBonus(gates.multiDefenseBonus) > 0;
    const std::string view = keepsSeveral ? "beast_selection" : "beast_main";
    // For the mount stables, "beast_main" gives the title key "mount_stables_beast_main_title";
    // the dragon den has an empty prefix and gets "beast_main_title". A title or page in extra
    // replaces its default independently, so a caller that passes just a page keeps the title of
    // the computed view.
    PageView::Push(extra["title"_k].text(titlePrefix + view + "_title"), extra["page"_k].text(view), data);
}

void dragonDen(Value& data, const Value& extra) {
    pushBeastPage("building_u_dragon_den", "", data, extra);
}

void mountStables(Value& data, const Value& extra) {
    pushBeastPage("building_u_mount_stables", "mount_stables_", data, extra);
}

void talvekConclave(Value& data, const Value& extra) {
    pushBeastPage("building_u_talvek_conclave", "talvek_conclave_", data, extra);
}

// Pages that ask the server

void spenderRewards(Value&, const Value&) {
    // One chest that is available or unlocked is enough to go on; otherwise no request is sent and
    // the tap does nothing.
    if (!EmpireSpenderChest::IsAnyAvailable() && !EmpireSpenderChest::IsAnyUnlocked())
        return;
    // The page is pushed from the callback, so that it opens on synchronised chests. Until then
    // the tap shows nothing from here. The building data is not passed on, and the sale is tried
    // after the page has been pushed.
    EmpireSpenderChest::RequestNewSynch([] {
        pushDocument("spender_hub.rml");
        if (isOn("SpenderChestSaleFeature"))
            PromotionController::tryShowSaleBeforeChest();
    });
}

void fuelExtractor(Value& data, const Value&) {
    using Production = CityBuildingProduction;
    // The slot is read from the building inside data, not from the "slot" field next to it that
    // pushBeastPage uses, so data must carry the building.
    const int slot = data["building"_k]["slot"_k].integer();
    const Production::State state = Production::GetProductionState(slot);
    // In the ready and full states a tap collects and the page stays closed; in any other state it
    // opens the page.
    if (state != Production::STATE_READY && state != Production::STATE_FULL) {
        PageView::Push("build_fuel_extractor_upgrade", "build_fuel_extractor_upgrade", data);
        return;
    }
    // Collected through the model's guard, so that a second tap before the answer sends no second request.
    Production::TryCollect(
        slot, [](const Value& collected) { Production::SendCollectedToast(Counts::fromValue(collected)); });
}

// Find returns the first match, so a second entry with the same uid would not be reached through
// it. The fields of an entry must be written in the order in which Entry declares them, or the
// code does not compile. An rml_name next to a custom_doc can differ from what the opener shows:
// the convert lab lists "build_convert_lab_upgrade.rml", but with ConvertLabV2Feature on its
// opener pushes the view "build_convert_lab_upgrade_v2". The spender rewards and the three beast
// buildings have an opener and an empty rml_name, so code that reads rml_name has to allow for
// that.
constexpr Entry kEntries[] = {
    {.uid = "building_c_rural_farm", .rml_name = "build_farm_upgrade.rml"},
    {.uid = "building_c_rural_logcamp", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_c_rural_quarry", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_c_rural_mine", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_c_mythic_coin", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_c_mythic_food", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_c_mythic_ore", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_c_mythic_stone", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_c_mythic_wood", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_c_urban_livingquarters", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_u_hatchery", .rml_name = "build_resourcepage_upgrade.rml"},
    {.uid = "building_u_stronghold", .rml_name = "build_stronghold_upgrade.rml"},
    {.uid = "building_u_portal", .rml_name = "build_portal_intro.rml"},
    {.uid = "building_c_urban_market",
     .rml_name = "build_marketplace_upgrade.rml",
     .error_title = "more_requirement_marketplace_title",
     .error_content = "more_requirement_marketplace_content"},
    {.uid = "building_c_urban_storehouse", .rml_name = "build_storehouse_upgrade.rml"},
    {.uid = "building_c_urban_embassy",
     .rml_name = "build_embassy_upgrade.rml",
     .error_title = "more_requirement_urban_embassy_title",
     .error_content = "more_requirement_urban_embassy_content"},
    {.uid = "building_u_wall",
     .rml_name = "build_wall_upgrade.rml",
     .error_title = "more_requirement_wall_title",
     .error_content = "more_requirement_wall_content"},
    {.uid = "building_c_urban_watchtower", .rml_name = "build_watchtower_upgrade.rml"},
    {.uid = "building_c_urban_waracademy",
     .rml_name = "build_waracademy_upgrade.rml",
     .error_title = "more_requirement_urban_waracademy_title",
     .error_content = "more_requirement_urban_waracademy_content"},
    {.uid = "building_c_urban_gym",
     .rml_name = "build_gymnos_upgrade.rml",
     .error_title = "more_requirement_urban_gym_title",
     .error_content = "more_requirement_urban_gym_content"},
    {.uid = "building_c_urban_altar", .rml_name = "build_altar_upgrade.rml"},
    {.uid = "building_c_urban_prison", .rml_name = "build_prison_upgrade.rml"},
    {.uid = "building_c_urban_hospital", .rml_name = BuildingDocumentsVariant::hospitalRML},
    {.uid = "building_u_dungeon",
     .rml_name = "prize_cave_root.rml",
     .error_title = "more_requirement_dungeon_title",
     .error_content = "more_requirement_dungeon_content",
     .disable_during_special_events = true},
    {.uid = "building_u_casino",
     .rml_name = "casino_root.rml",
     .error_title = "no_casino_title",
     .error_content = "no_casino_content",
     .custom_doc = casino,
     .disable_during_special_events = true},
    {.uid = "building_u_explorer_dungeon",
     .rml_name = "explorer_dungeon_root.rml",
     .disable_during_special_events = true},
    {.uid = "building_c_urban_hospitalward", .rml_name = "build_hospitalward_upgrade.rml"},
    {.uid = "building_c_urban_barrackspassive", .rml_name = "build_barrackspassive_upgrade.rml"},
    {.uid = "building_c_urban_barracks",
     .rml_name = "build_barracks_upgrade.rml",
     .error_title = "more_requirement_barracks_title",
     .error_content = "more_requirement_barracks_content",
     .custom_doc = barracks},
    {.uid = "building_c_urban_barracks_ran", .rml_name = "troop_training.rml", .custom_doc = troopTraining},
    {.uid = "building_c_urban_barracks_cav", .rml_name = "troop_training.rml", .custom_doc = troopTraining},
    {.uid = "building_c_urban_barracks_2",
     .rml_name = "build_barracks_upgrade.rml",
     .error_title = "more_requirement_barracks_2_title",
     .error_content = "more_requirement_barracks_2_content"},
    {.uid = "building_c_urban_merc_barracks",
     .rml_name = "build_training_page.rml",
     .error_title = "more_requirement_merc_barracks_title",
     .error_content = "more_requirement_merc_barracks_content"},
    {.uid = "building_c_urban_merc_camp", .rml_name = "build_troop_promotion.rml"},
    {.uid = "building_u_officer_train", .rml_name = "troop_convert.rml"},
    {.uid = "building_u_black_market",
     .rml_name = "build_city_market_upgrade.rml",
     .error_title = "more_requirement_black_market_title",
     .error_content = "more_requirement_black_market_content",
     .custom_doc = blackMarket},
    {.uid = "building_c_urban_academy",
     .rml_name = "build_academy_upgrade.rml",
     .error_title = "more_requirement_academy_title",
     .error_content = "more_requirement_academy_content"},
    {.uid = "building_c_urban_academy_2",
     .rml_name = "build_academy_upgrade.rml",
     .error_title = "more_requirement_academy_2_title",
     .error_content = "more_requirement_academy_2_content"},
    {.uid = "building_c_urban_forge",
     .rml_name = "build_forge_upgrade.rml",
     .error_title = "more_requirement_crafting_title",
     .error_content = "more_requirement_crafting_content",
     .disable_during_special_events = true},
    {.uid = "building_u_cardshop",
     .rml_name = "build_forge_upgrade.rml",
     .error_title = "more_requirement_card_crafting_title",
     .error_content = "more_requirement_card_crafting_content",
     .disable_during_special_events = true},
    {.uid = "building_u_treasury",
     .rml_name = "build_treasury_upgrade.rml",
     .error_title = "more_requirement_treasury_title",
     .error_content = "more_requirement_treasury_content",
     .custom_doc = treasury},
    {.uid = "building_u_speedup_treasury",
     .rml_name = "build_treasury_upgrade.rml",
     .error_title = "unlock_speedup_treasury_popup_title",
     .error_content = "unlock_speedup_treasury_popup_desc",
     .custom_doc = speedupTreasury,
     .is_locked = isSpeedupTreasuryLocked},
    {.uid = "building_u_cemetery",
     .rml_name = "build_graveyard_upgrade.rml",
     .custom_doc = cemetery,
     .is_locked = isCemeteryLocked},
    {.uid = "building_u_banner_stand",
     .rml_name = "build_banner_stand_upgrade.rml",
     .custom_doc = bannerStand,
     .is_locked = isBannerStandLocked},
    {.uid = "building_c_urban_enchantershall",
     .rml_name = "build_enchanters_hall_upgrade.rml",
     .custom_doc = enchantersHall},
    {.uid = "building_c_researchlab", .rml_name = "build_arcanaeum_upgrade.rml", .custom_doc = arcanaeum},
    {.uid = "building_u_artificers_shop", .rml_name = "build_vanity_upgrade.rml", .custom_doc = artificersShop},
    {.uid = "building_u_mythic_forge", .rml_name = "build_mythic_forge_upgrade.rml", .custom_doc = mythicForge},
    {.uid = "building_u_oracle_temple", .rml_name = "build_oracletemple_upgrade.rml", .custom_doc = oracleTemple},
    {.uid = "building_u_convert_lab", .rml_name = "build_convert_lab_upgrade.rml", .custom_doc = convertLab},
    {.uid = "building_u_troop_promo_hall",
     .rml_name = "v_build_troop_promo_hall_upgrade.rml",
     .custom_doc = troopPromoHall},
    {.uid = "building_u_alliance_dungeon",
     .rml_name = "build_alliance_prize_cave_upgrade.rml",
     .custom_doc = allianceDungeon},
    {.uid = "building_u_fishing_hut", .rml_name = "v_build_fishing_hut_upgrade.rml", .custom_doc = fishingHut},
    {.uid = "building_c_alchemylab", .rml_name = "build_alchemy_upgrade.rml", .disable_during_special_events = true},
    {.uid = "building_c_urban_operationscenter", .rml_name = "build_operations_center_upgrade.rml"},
    {.uid = "building_c_urban_archaeologylab", .rml_name = "build_operations_center_upgrade.rml"},
    {.uid = "building_u_pantheon", .rml_name = "build_pantheon_upgrade.rml", .custom_doc = pantheon},
    {.uid = "building_u_elite_memorial", .rml_name = "build_elite_memorial_upgrade.rml"},
    {.uid = "building_u_fusion", .rml_name = "build_fusion_upgrade.rml", .custom_doc = fusion},
    {.uid = "building_u_bestiary", .rml_name = "build_bestiary_upgrade.rml", .custom_doc = bestiary},
    {.uid = "building_u_tribute_statue", .rml_name = "build_special_kingdom_upgrade.rml"},
    {.uid = "building_u_hero_garrison", .rml_name = "build_garrison_upgrade.rml", .custom_doc = heroGarrison},
    {.uid = "building_u_hero_hall", .rml_name = "build_hero_hall_upgrade.rml"},
    {.uid = "building_u_merc_embassy", .rml_name = "build_merc_embassy_upgrade.rml"},
    {.uid = "building_u_spender_rewards", .custom_doc = spenderRewards},
    {.uid = "building_u_dragon_den", .custom_doc = dragonDen},
    {.uid = "building_u_mount_stables", .custom_doc = mountStables},
    {.uid = "building_u_talvek_conclave", .custom_doc = talvekConclave},
    {.uid = "building_c_commanders_hall",
     .rml_name = "build_commanders_hall_upgrade.rml",
     .custom_doc = commandersHall},
    {.uid = "building_c_runecast_hall", .rml_name = "build_runecast_hall_upgrade.rml", .custom_doc = runecastHall},
    {.uid = "building_c_barracks_convert_hall",
     .rml_name = "build_barracks_convert_hall_upgrade.rml",
     .custom_doc = barracksConvertHall},
    {.uid = "building_u_missile_silo", .rml_name = "build_missile_silo_upgrade.rml", .custom_doc = missileSilo},
    {.uid = "building_c_urban_fuelextractor",
     .rml_name = "build_fuel_extractor_upgrade.rml",
     .custom_doc = fuelExtractor},
};

} // namespace

std::span<const Entry> All() {
    // The table has static storage and its strings are literals, so the span and the views inside
    // it stay valid as long as the program runs.
    return kEntries;
}

const Entry* Find(std::string_view uid) {
    // Walks the table from the start and compares whole uids, so a prefix such as
    // "building_c_urban_barracks" does not match "building_c_urban_barracks_2". The result points
    // into the table: it may be kept and must not be freed. The uid passed in is needed during the
    // call alone.
    return collections::findIf(kEntries, [uid](const Entry& entry) { return entry.uid == uid; });
}

} // namespace veldrane::PageRegistry
