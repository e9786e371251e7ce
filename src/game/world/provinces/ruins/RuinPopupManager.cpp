/*
 * Holds one ruin's tile record together with its definition, and turns them into the texts, states
 * and benefit tables its popups show. The constructor picks the level record that names and
 * descriptions are read from, while the benefit getters look up whatever level they are asked for.
 * Benefits travel as maps from bonus uid to value: they are read from the definition or from the
 * tile's buffs, then formatted as data for a list, as rows of markup or as sections of the info
 * popup. Uids that no bonus is found for are dropped at the formatting step.
 */
#include "game/world/provinces/ruins/RuinPopupManager.h"

#include "framework/data/StaticClass.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/app/utils/BonusText.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/tiles/delegates/RuinControlPointDelegate.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

RuinPopupManager::BenefitMap benefitsOf(const Value& map) {
    RuinPopupManager::BenefitMap benefits;
    for (const auto& [uid, value] : map.fields())
        benefits[std::string(uid)] = value.number();
    return benefits;
}

// May be null for an uid without a bonus, so each caller tests the result before using it.
const NamedBonus* bonusOf(std::string_view uid) {
    return NamedBonus::GetByUID(uid);
}

std::string valueText(const NamedBonus& bonus, double value) {
    return localizeBonusByUnit(value, bonus.unit(), true);
}

} // namespace

// `ruin_type` is looked up from the member `tile`, which has already taken over the record, so
// `tile` must stay declared before `ruin_type` in the class. The type is null if the value is
// unknown.
RuinPopupManager::RuinPopupManager(Fields tileRecord, const RuinControlPointData& definition)
    : tile(std::move(tileRecord)), ruin_data(definition), ruin_type(RuinTypes::FromValue(tile.integer("ruin_type"_k))) {
    const int level = getCurrentRuinLevel();
    // A ruin at level 0 has no record of its own, so it shows the name and description of level 1.
    // Its current level is still reported as 0 elsewhere.
    ruin_level_data = ruin_data.level(level > 0 ? level : 1);
    // Every group starts with an entry of 0, which keeps reinforcing closed until the server's
    // counts arrive.
    for (const std::string& group : DeploymentGroup::GetAllGroupUids())
        remaining_counts[group] = 0;
    // Without a world scene `world_tile` stays empty, so its users must test it. The tile's id
    // falls back to `id` when the record has no `tile_id`.
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world_tile = world->getWorldTileById(tile.integer("province_id"_k), tile.integer("chunk_id"_k),
                                             tile.integer("tile_id"_k, tile.integer("id"_k)));
}

// Current level over the highest one, such as "3/10".
std::string RuinPopupManager::getRuinLevelDescription() const {
    return fmt::format("{}/{}", getCurrentRuinLevel(), getRuinMaxLevel());
}

// A record without a state counts as NOT_APPLICABLE, which the action buttons accept as enabled.
int RuinPopupManager::getCurrentState() const {
    return tile.integer("ruin_control_point_state"_k, RuinControlPointState::NOT_APPLICABLE);
}

// Picks the popup's layout by the player's relation to the holder. The order matters: an
// unoccupied tile is settled first, and the player's own ruin has to be tested before the
// alliance, or it would be shown as an ally's.
std::string_view RuinPopupManager::getCurrentUIConfigState() const {
    if (!IsTileOccupied(tile))
        return RUIN_STATE::NO_OCCUPANTS;
    if (isTileOwnedByCurrentUser())
        return RUIN_STATE::SELF_OWNED;
    const int alliance = AllianceController::GetInstance().getAllianceId();
    // The test for 0 keeps a player without an alliance from matching a holder without one, where
    // both ids would be 0.
    if (alliance != 0 && alliance == tile.integer("alliance_id"_k))
        return RUIN_STATE::ALLY_OWNED;
    // A second way to count as an ally, for tiles whose holder is not in the player's own
    // alliance.
    if (WorldUtils::IsAllianceGroupArmyCamp(tile))
        return RUIN_STATE::ALLY_OWNED;
    return RUIN_STATE::ENEMY;
}

// Both ids must be positive; a record with one of them missing or 0 counts as empty.
bool RuinPopupManager::IsTileOccupied(const Fields& tile) {
    return tile.number("user_id"_k) > 0 && tile.number("empire_id"_k) > 0;
}

// User and empire must both match, so a ruin held by another empire of the same user is not the
// player's own. The user id is read as 64 bits, since a narrower read could cut it short. Without
// a current empire the answer is false.
bool RuinPopupManager::isTileOwnedByCurrentUser() const {
    const Ref<Empire> empire = Empire::current();
    return empire && empire->user_id() == tile.integer64("user_id"_k) &&
           empire->empire_id() == tile.integer("empire_id"_k);
}

// The same double match as for the owner, against the patron's ids. Patron and owner are separate
// fields, so a player can be one without the other.
bool RuinPopupManager::isPatron() const {
    const Ref<Empire> empire = Empire::current();
    return empire && empire->user_id() == tile.integer64("patron_user_id"_k) &&
           empire->empire_id() == tile.integer("patron_empire_id"_k);
}

// An empty key is returned as an empty name and is never passed to the localizer.
std::string RuinPopupManager::getRuinName() const {
    const std::string key = ruin_level_data.text("display_name"_k);
    return key.empty() ? std::string() : localize(key);
}

std::string RuinPopupManager::getRuinDescription() const {
    return localize(ruin_level_data.text("description"_k));
}

// A tier uid without a record gives an empty name.
std::string RuinPopupManager::getRuinTierName() const {
    const RuinTierData* tier = RuinTierData::GetByUID(ruin_data.tier());
    return tier ? tier->name() : std::string();
}

// Follows the first buff of the current level to its family and takes that family's image. If
// there is no buff, no family class or no such family, the result is empty, and the caller has to
// cope with having no icon.
std::string RuinPopupManager::getFirstTileEffectFamilyImageName() const {
    const std::vector<const Buff*> buffs = getTileBuffForLevel(getCurrentRuinLevel());
    if (buffs.empty())
        return {};
    const StaticClass* families = StaticData::FindClass("BuffFamily");
    const StaticData* family = families ? families->GetByUID(buffs.front()->buff_family_uid()) : nullptr;
    return family ? family->text("image"_k) : std::string();
}

std::string RuinPopupManager::getPatronNameDescription() const {
    return fmt::format("{} {}", localize("current_patron"), getPatronName());
}

// Uses the given empire name, or the ruin holder's when none is given. The alliance tag is the
// ruin's in both cases, so the name passed in should belong to that alliance.
std::string RuinPopupManager::getDisplayName(std::optional<std::string> empire_name) const {
    return AllianceController::genDisplayName(empire_name.value_or(getEmpireName()), getAllianceTag());
}

Value RuinPopupManager::getCapitalOwnerInformation() const {
    return {
        {"alliance_owner_text", localize("wonders_alliancename", {{"alliance_name", tile.text("alliance_name"_k)}})},
        {"alliance_member_image", tile.row("alliance_emblem"_k).text("image"_k)},
        {"alliance_headline_text", tile.text("status"_k)},
        {"alliance_member_name", AllianceController::genDisplayName(getEmpireName(), getAllianceTag())},
        {"alliance_member_title", tile.text("title"_k)}};
}

// Seconds until the end by the server's clock: a start of 1000 with a duration of 300 leaves 50 at
// time 1250. The result is not clamped, so at 1400 it is -100 and callers must treat zero or less
// as over.
double RuinPopupManager::GetTimeLeft(double start_time, double duration) {
    return start_time + duration - serverTime();
}

double RuinPopupManager::getContestedTimeLeft() const {
    return GetTimeLeft(tile.number("contest_start_time"_k), getContestedDuration());
}

double RuinPopupManager::getProtectionTimeLeft() const {
    return GetTimeLeft(tile.number("protection_start_time"_k), getProtectionDuration());
}

// Read from the level record chosen at construction, so a ruin at level 0 reports the rate of
// level 1.
double RuinPopupManager::getCurrentSentryTroopRegen(std::string_view unit_uid) const {
    return ruin_level_data.row("sentry_units_gen"_k).number(Key(unit_uid));
}

double RuinPopupManager::getSentryTroopCap(const City& city, double base_count, const Unit& unit) const {
    return RuinTarget::ApplyCapBonuses(city, base_count, unit, ruin_data);
}

// The patron, owner and alliance getters differ just in the field they name here. A level past the
// last has an empty record and so gives no benefits.
RuinPopupManager::BenefitMap RuinPopupManager::benefitOf(int level, Key kind) const {
    return benefitsOf(ruin_data.level(level).field(kind));
}

RuinPopupManager::BenefitMap RuinPopupManager::getPatronBenefitForLevel(int level) const {
    return benefitOf(level, "patron_benefit"_k);
}

RuinPopupManager::BenefitMap RuinPopupManager::getOwnerBenefitForLevel(int level) const {
    return benefitOf(level, "owner_benefit"_k);
}

RuinPopupManager::BenefitMap RuinPopupManager::getAllianceBenefitForLevel(int level) const {
    return benefitOf(level, "owner_alliance_benefit"_k);
}

// Effects whose uid has no buff are skipped, so the list can be shorter than the level's effects
// and holds no null pointers.
std::vector<const Buff*> RuinPopupManager::getTileBuffForLevel(int level) const {
    std::vector<const Buff*> buffs;
    for (const Fields& effect : ruin_data.level(level).rows("tile_effects"_k))
        if (const Buff* buff = Buff::GetByUID(effect.text("UID"_k)))
            buffs.push_back(buff);
    return buffs;
}

// Flattens the buffs of a level into one map. If two buffs carry the same bonus, the value of the
// later one stands; they are not added up.
RuinPopupManager::BenefitMap RuinPopupManager::getTileBenefitForLevel(int level) const {
    BenefitMap benefits;
    for (const Buff* buff : getTileBuffForLevel(level))
        for (const auto& [uid, value] : buff->benefit())
            benefits[uid] = value;
    return benefits;
}

// Builds one section per kind of benefit, each with its values for the levels that have some, so
// the popup can show the whole progression and mark the current level. Sections are listed even
// when inactive, with `is_active` telling whether anyone enjoys them now.
Value RuinPopupManager::getRuinDataForMoreInfo() const {
    struct Kind {
        const char* title;
        bool active;
        // Points to the getter for this kind, so that one loop serves all four.
        BenefitMap (RuinPopupManager::*of)(int) const;
    };
    const bool occupied = IsTileOccupied(tile);
    // Patron benefits are active when there is a patron; the other three depend on the tile being
    // occupied. The order here is the order of the sections.
    const Kind kinds[] = {{"patron_benefit", hasPatron(), &RuinPopupManager::getPatronBenefitForLevel},
                          {"owner_benefit", occupied, &RuinPopupManager::getOwnerBenefitForLevel},
                          {"alliance_benefit", occupied, &RuinPopupManager::getAllianceBenefitForLevel},
                          {"tile_benefit", occupied, &RuinPopupManager::getTileBenefitForLevel}};
    Value sections = Value::list();
    for (const Kind& kind : kinds) {
        Value byLevel = Value::map();
        for (int level = 1; level <= getRuinMaxLevel(); ++level) {
            const BenefitMap benefits = (this->*kind.of)(level);
            // Levels are keyed by number, so a gap does no harm: benefits at levels 1 and 3 give
            // the keys "1" and "3".
            if (benefits.empty())
                continue;
            Value map = Value::map();
            for (const auto& [uid, value] : benefits)
                map.set(uid, value);
            byLevel.set(std::to_string(level), map);
        }
        // A kind with no benefit at any level gets no section, which avoids a title with nothing
        // under it.
        if (byLevel.table()->fieldCount() == 0)
            continue;
        sections.push({{"title", localize(kind.title)},
                       {"is_active", kind.active},
                       {"benefits", byLevel},
                       {"current_level", getCurrentRuinLevel()}});
    }
    return sections;
}

// One class changes the look and the other stops the clicks, so both have to be switched together.
void RuinPopupManager::SetElementEnabled(rml::Element& element, bool enabled) {
    element.SetClass("disabled_btn", !enabled);
    element.SetClass("ignore-clicks", !enabled);
}

void RuinPopupManager::SetElementVisibility(rml::Element& element, bool visible) {
    element.SetClass("hide", !visible);
}

// Alternates by row: 0 is dark, 1 is light, 2 is dark again.
std::string_view RuinPopupManager::GetBackgroundShadeStyle(int index) {
    return index % 2 == 0 ? "chart_background_dark" : "chart_background_light";
}

// Items are tried before currencies, so a uid known to both counts as an item. An unknown uid has
// a balance of 0, which makes any positive cost in it unaffordable.
double RuinPopupManager::GetCostBalance(std::string_view uid) {
    if (FavorItem::GetByUID(uid))
        return EmpireInventory::CountItem(uid);
    if (Currency::GetByUID(uid))
        return EmpireCurrency::GetBalanceByUid(uid);
    return 0;
}

// Tries items and currencies in the same order as the balance, so that image and amount belong to
// the same thing.
std::string RuinPopupManager::GetCostImage(std::string_view uid) {
    if (const FavorItem* item = FavorItem::GetByUID(uid))
        return item->getImage();
    if (const IDisplayable* currency = Currency::GetByUID(uid))
        return currency->getImage();
    return {};
}

// Turns benefits into the entries that `SetList` reads, keyed by uid. Bonuses that are unknown or
// not meant for display are left out. The colour class is set just when one is given, and
// `SetList` takes its absence as no extra class.
Value RuinPopupManager::FormatBenefitList(const BenefitMap& benefit_list, std::optional<std::string> text_color_class) {
    Value formatted = Value::map();
    for (const auto& [uid, value] : benefit_list) {
        const NamedBonus* bonus = bonusOf(uid);
        if (!bonus || !bonus->display())
            continue;
        Value entry{{"name", bonus->name()}, {"value", localizeBonusByUID(value, uid, true)}};
        if (text_color_class)
            entry.set("text_color_class", *text_color_class);
        formatted.set(uid, entry);
    }
    return formatted;
}

// Fills the list in two passes: first the benefits found on both sides, then those found on the
// right alone, so new benefits end up at the bottom. With left {a, b} and right {b, c}, the rows
// are b and then c; a gets none, because both passes walk the right side.
void RuinPopupManager::SetList(const Value& list_right, const Value& list_left, BenefitList* list_elem,
                               std::string_view template_id) {
    if (!list_elem)
        return;
    // Anything but a table on the left counts as empty, and every right entry then goes to the
    // second pass.
    const Value left = list_left.isTable() ? list_left : Value::map();
    for (const auto& [uid, right] : list_right.fields()) {
        const Value partner = left[uid];
        if (!partner.isPresent())
            continue;
        list_elem->addBenefitRow({.name = right["name"_k].text(),
                                  .left_value = partner["value"_k].text(),
                                  .right_value = right["value"_k].text(),
                                  .icon = right["icon"_k].text(),
                                  .separator = right["separator"_k].text(),
                                  .template_id = std::string(template_id)});
    }
    // There is no partner to take a left value from, so it comes from the right entry's own
    // `left_value`.
    for (const auto& [uid, right] : list_right.fields()) {
        if (left[uid].isPresent())
            continue;
        BenefitRow& row = list_elem->addBenefitRow({.name = right["name"_k].text(),
                                                    .left_value = right["left_value"_k].text(),
                                                    .right_value = right["value"_k].text(),
                                                    .icon = right["icon"_k].text(),
                                                    .template_id = std::string(template_id)});
        // `row` is a reference to the row just added, so the class lands in the list itself. Rows
        // of the first pass do not get a colour.
        if (const std::string colour = right["text_color_class"_k].text(); !colour.empty())
            row.right_classes.insert(colour);
    }
}

// The title is a localization key built from the table's name: "owner" at level 4 gives
// "ruin_table_owner_title" with levels 4 and 5. Callers still have to localize it.
RuinPopupManager::TableTitle RuinPopupManager::GetUpgradeTitle(std::string_view table_name, int current_level) {
    return {.name = fmt::format("ruin_table_{}_title", table_name),
            .left_level = current_level,
            .right_level = current_level + 1};
}

Markup RuinPopupManager::GetBenefitRowViewRMLTemplate(std::string_view style, std::string_view name,
                                                      std::string_view value) {
    return markup("<div class='benefit_row {}'><span class='benefit_name'>{}</span><span class='benefit_value'>{}"
                  "</span></div>",
                  style, name, value);
}

// The third cell is kept even when `next_value` is empty, so the columns stay in line from row to
// row.
Markup RuinPopupManager::GetUpgradeBenefitRowViewRMLTemplate(std::string_view style, std::string_view name,
                                                             std::string_view value, std::string_view next_value) {
    return markup("<div class='benefit_row {}'><span class='benefit_name'>{}</span><span class='benefit_value'>{}"
                  "</span><span class='benefit_next'>{}</span></div>",
                  style, name, value, next_value);
}

Markup RuinPopupManager::GetNewBenefitRowViewRMLTemplate(std::string_view style, std::string_view name,
                                                         std::string_view value) {
    return markup("<div class='benefit_row new_benefit {}'><span class='benefit_name'>{}</span>"
                  "<span class='benefit_next'>{}</span></div>",
                  style, name, value);
}

std::vector<Markup> RuinPopupManager::GetBenefitTableRML(const BenefitMap& benefits) {
    std::vector<Markup> rows;
    int index = 0;
    for (const auto& [uid, value] : benefits) {
        // An unknown uid adds no row, so there can be fewer rows than benefits.
        if (const NamedBonus* bonus = bonusOf(uid))
            rows.push_back(GetBenefitRowViewRMLTemplate(GetBackgroundShadeStyle(index), localize(bonus->name()),
                                                        valueText(*bonus, value)));
        ++index;
    }
    return rows;
}

// Uses the same three-cell row as the benefits below it, so the two level captions stand above the
// columns they describe.
Markup RuinPopupManager::GetBenefitTitleForUpgradeRML(int current_level, std::string_view table_name) {
    const TableTitle title = GetUpgradeTitle(table_name, current_level);
    return GetUpgradeBenefitRowViewRMLTemplate(GetBackgroundShadeStyle(0), localize(title.name),
                                               localize("ruin_table_level", {{"level", title.left_level}}),
                                               localize("ruin_table_level", {{"level", title.right_level}}));
}

// Compares two levels in one table: the title, then the current benefits with their next values,
// then the benefits that the next level adds. The result always holds at least the title row.
std::vector<Markup> RuinPopupManager::GetBenefitInformationForUpgradeRML(const BenefitMap& current_benefits,
                                                                         const BenefitMap& next_level_benefits,
                                                                         int current_level,
                                                                         std::string_view table_name) {
    std::vector<Markup> rows{GetBenefitTitleForUpgradeRML(current_level, table_name)};
    // Starts at 1 because the title has taken shade 0. It advances inside the row call, so a
    // skipped bonus does not disturb the alternation.
    int index = 1;
    for (const auto& [uid, value] : current_benefits) {
        const NamedBonus* bonus = bonusOf(uid);
        if (!bonus)
            continue;
        const auto next = next_level_benefits.find(uid);
        // The next value is shown just when it is higher. From 10 to 15 the last cell reads 15;
        // from 10 to 10, or with the bonus gone at the next level, it stays empty.
        const bool grows = next != next_level_benefits.end() && next->second > value;
        rows.push_back(GetUpgradeBenefitRowViewRMLTemplate(GetBackgroundShadeStyle(index++), localize(bonus->name()),
                                                           valueText(*bonus, value),
                                                           grows ? valueText(*bonus, next->second) : std::string()));
    }
    int newIndex = 0;
    for (const auto& [uid, value] : next_level_benefits) {
        const NamedBonus* bonus = bonusOf(uid);
        // Benefits that the current level already has were handled above. A new one has an empty
        // current cell, and its value stands in the column of the next level.
        if (bonus && !current_benefits.contains(uid))
            rows.push_back(GetUpgradeBenefitRowViewRMLTemplate(GetBackgroundShadeStyle(newIndex),
                                                               localize(bonus->name()), "", valueText(*bonus, value)));
        ++newIndex;
    }
    return rows;
}

// The title is passed already localized, while the description goes as its raw key, so the popup's
// document has to localize that one.
void RuinPopupManager::loadRuinPopupInfo() const {
    Popup::LoadModal("ruin_popup_info.rml", {{"title", getRuinName()},
                                             {"coordinates", WorldUtils::getCoordinateStringByTile(tile)},
                                             {"tile_effect_family_icon", getFirstTileEffectFamilyImageName()},
                                             {"description", ruin_level_data.text("description"_k)},
                                             {"benefit_data", getRuinDataForMoreInfo()}});
}

// Passes the description as a key here too, not as finished text.
void RuinPopupManager::loadRuinDescriptionPopup() const {
    Popup::LoadModal("ruin_tile_info_popup.rml", {{"description", ruin_level_data.text("description"_k)}});
}

// Hands over the whole tile record, so the popup can read both the ruin's identity and its present
// data from it.
void RuinPopupManager::loadRenamePopupInfo() const {
    Popup::LoadModal("ruin_popup_rename.rml", {{"tile", tile.values()}});
}

} // namespace veldrane
