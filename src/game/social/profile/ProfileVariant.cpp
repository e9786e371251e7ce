/*
 * Opens the profile documents, and supplies the statistic tables, feature gates, comment
 * formatting and battle categories around them. The tables list rows without filtering by gate: a
 * caller takes rows from details() or the grouped lists and asks isStatDisabled() about each
 * statistic's id. Gates() builds the gate table once, from the base gates and then this
 * deployment's changes, while the features themselves are looked up at each query. Traded
 * resources are the one table made from live data, so they are rebuilt whenever asked for.
 */
#include "game/social/profile/ProfileVariant.h"

#include "base/Sort.h"
#include "framework/core/format/URLUtils.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/city/Empire.h"
#include "game/items/currency/Currency.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <fmt/core.h>

#include <algorithm>
#include <iterator>
#include <map>

namespace veldrane {

namespace {

using ProfileStatsVariant::Stat;

/// The features that gate each statistic, as the sheets of every deployment know them.
std::map<std::string, ProfileStatsHelper::Gate, std::less<>> baseGates() {
    // The map compares with std::less<>, so it can be searched with a string_view without building
    // a string first.
    std::map<std::string, ProfileStatsHelper::Gate, std::less<>> gates;
    const auto gate = [&](std::initializer_list<std::string_view> ids, std::string_view hiddenBy,
                          std::string_view required) {
        // Assigns the whole entry, so naming an id in a second gate() call would replace its first
        // gate rather than add to it.
        for (const std::string_view id : ids)
            gates[std::string(id)] = {std::string(hiddenBy), std::string(required), {}};
    };
    // Hidden while the named feature is active, with no feature required: the reverse sense of the
    // `required` gates below.
    gate({"traps_killed", "traps_lost", "trap_power", "lb_traps_destroyed"}, "HideWallDefBonusFeature", {});
    // Both conditions apply here: the hiding feature must be off and the required one on.
    // ModifyRequiredFeature() later swaps the required feature of these three ids.
    gate({"omni_traps_killed", "lb_omni_traps_killed", "omni_traps_lost"}, "HideWallDefBonusFeature",
         "OmniUnitStatGameFeature");
    gate({"omni_troops_killed", "lb_omni_troops_killed", "omni_troops_killed_ratio", "lb_omni_troops_killed_ratio",
          "omni_troops_lost", "omni_troops_hospitalized", "enemies_omni_hospitalized"},
         {}, "OmniUnitStatGameFeature");
    // A leaderboard statistic has an id of its own, so it must be listed beside its plain
    // counterpart to share the gate.
    gate({"boss_monsters_killed", "lb_boss_monsters_killed", "boss_damage_dealt", "lb_boss_damage_dealt"}, {},
         "HeroicMonstersGameFeature");
    gate({"pvecity_troops_killed", "lb_pvecity_troops_killed", "pve_cities_destroyed", "lb_pve_cities_destroyed"}, {},
         "PveCityUnitStatGameFeature");
    gate({"vassal_owned", "vassal_upgraded", "vassal_highest_level", "vassal_stolen", "vassal_defeated"}, {},
         "RuinVassalFeature");
    gate({"alliance_research_donation_amounts_total", "alliance_research_donation_count"}, {},
         "AllianceResearchFeature");
    gate({"alliance_territory_donation_amounts_total", "alliance_territory_donation_count"}, {},
         "AllianceTerritoryFeature");
    // Leaves the two feature names empty, since isStatDisabled() looks at the setting only when no
    // required feature is named.
    gates["quests_power"].setting = "SHOW_QUESTS_POWER";
    return gates;
}

/// The deployment's settings that gate a statistic.
bool settingIsOn(std::string_view setting) {
    // A name not known here reads as off, so a gate with a new setting keeps its statistic
    // disabled until the setting is added to this test.
    return setting == "SHOW_QUESTS_POWER" && ProfileStatsConfigVariant::SHOW_QUESTS_POWER;
}

// The last string of a row is the statistic's id, the same one that baseGates() uses:
// `omni_troops_killed` is gated there, while `battles_won` has no entry and is never disabled.
// Gated and ungated rows stand side by side, and some rows share a content string, as the two
// `troops_lost` rows do.
std::vector<Stat> combatStats() {
    return {
        {"profile_battles_won", "profileinfo_battles_won_content", "battles_won"},
        {"profile_battles_lost", "profileinfo_battles_lost_content", "battles_lost"},
        {"profile_attacks_won", "profileinfo_attacks_won_content", "attacks_won"},
        {"profile_attacks_lost", "profileinfo_attacks_lost_content", "attacks_lost"},
        {"profile_defenses_won", "profileinfo_defenses_won_content", "defenses_won"},
        {"profile_defenses_lost", "profileinfo_defenses_lost_content", "defenses_lost"},
        {"profile_ratio", "profileinfo_win_lose_content", "win_lose_ratio"},
        {"profile_players_scouted", "profileinfo_players_scouted_content", "players_scouted"},
        {"profile_omni_troops_killed", "profileinfo_omni_troops_killed_content", "omni_troops_killed"},
        {"profile_omni_traps_killed", "profileinfo_omni_traps_killed_content", "omni_traps_killed"},
        {"profile_omni_troops_lost", "profileinfo_troops_lost_content", "omni_troops_lost"},
        {"profile_omni_traps_lost", "profileinfo_omni_traps_lost_content", "omni_traps_lost"},
        {"profile_omni_troops_ratio", "profileinfo_troops_kdr_content", "omni_troops_killed_ratio"},
        {"profile_omni_troops_hospitalized", "profileinfo_troops_hospitalized_content", "omni_troops_hospitalized"},
        {"profile_enemies_omni_hospitalized", "profileinfo_enemies_omni_hospitalized_content",
         "enemies_omni_hospitalized"},
        {"profile_troops_killed", "profileinfo_troops_killed_content", "troops_killed"},
        {"profile_pvecity_troops_killed", "profileinfo_pvecity_troops_killed_content", "pvecity_troops_killed"},
        {"profile_traps_killed", "profileinfo_traps_killed_content", "traps_killed"},
        {"profile_troops_lost", "profileinfo_troops_lost_content", "troops_lost"},
        {"profile_traps_lost", "profileinfo_traps_lost_content", "traps_lost"},
        {"profile_troops_ratio", "profileinfo_troops_kdr_content", "troops_ratio"},
        {"profile_troops_hospitalized", "profileinfo_troops_hospitalized_content", "troops_hospitalized"},
        {"profile_enemies_hospitalized", "profileinfo_enemies_hospitalized_content", "enemies_hospitalized"},
        {"profile_cities_destroyed", "profileinfo_cities_destroyed_content", "cities_destroyed"},
        {"profile_pve_cities_destroyed", "profileinfo_pve_cities_destroyed_content", "pve_cities_destroyed"},
        {"profile_my_cities_destroyed", "profileinfo_my_cities_destroyed_content", "my_cities_destroyed"},
        {"profile_monsters_killed", "profileinfo_monsters_killed_content", "monsters_killed"},
    };
}

/// The rows beyond the combat section: each a key of the server's player information.
std::vector<Stat> powerStats() {
    return {
        {"profile_power_total", "profileinfo_power_total_content", "power"},
        {"profile_trap_power", "profileinfo_trap_power_content", "trap_power"},
        {"profile_quests_power", "profileinfo_quests_power_content", "quests_power"},
        {"profile_research_power", "profileinfo_research_power_content", "research_power"},
        {"profile_building_power", "profileinfo_building_power_content", "building_power"},
    };
}

// The two boss rows depend on HeroicMonstersGameFeature; the count of heroes has no gate.
std::vector<Stat> heroStats() {
    return {
        {"profile_heroes_owned", "profileinfo_heroes_owned_content", "heroes_owned"},
        {"profile_boss_monsters_killed", "profileinfo_boss_monsters_killed_content", "boss_monsters_killed"},
        {"profile_boss_damage_dealt", "profileinfo_boss_damage_dealt_content", "boss_damage_dealt"},
    };
}

// Each kind of donation has two rows, one for the amounts and one for the count, which share a
// content string. All rows here are gated, by the vassal, research or territory feature.
std::vector<Stat> miscStats() {
    return {
        {"profile_vassal_owned", "profileinfo_vassal_owned_content", "vassal_owned"},
        {"profile_vassal_upgraded", "profileinfo_vassal_upgraded_content", "vassal_upgraded"},
        {"profile_vassal_highest_level", "profileinfo_vassal_highest_level_content", "vassal_highest_level"},
        {"profile_vassal_stolen", "profileinfo_vassal_stolen_content", "vassal_stolen"},
        {"profile_vassal_defeated", "profileinfo_vassal_defeated_content", "vassal_defeated"},
        {"profile_alliance_research_donation_amounts_total", "profileinfo_alliance_research_donations_content",
         "alliance_research_donation_amounts_total"},
        {"profile_alliance_research_donation_count", "profileinfo_alliance_research_donations_content",
         "alliance_research_donation_count"},
        {"profile_alliance_territory_donation_amounts_total", "profileinfo_alliance_territory_donations_content",
         "alliance_territory_donation_amounts_total"},
        {"profile_alliance_territory_donation_count", "profileinfo_alliance_territory_donations_content",
         "alliance_territory_donation_count"},
    };
}

// Serves both the leaderboards section and details_leaderboard(), so a row added here appears in
// both.
std::vector<Stat> leaderboardStats() {
    return {
        {"profile_lb_traps_destroyed", "profileinfo_lb_traps_destroyed_content", "lb_traps_destroyed"},
        {"profile_lb_omni_traps_killed", "profileinfo_lb_omni_traps_killed_content", "lb_omni_traps_killed"},
        {"profile_lb_omni_troops_killed", "profileinfo_lb_omni_troops_killed_content", "lb_omni_troops_killed"},
        {"profile_lb_omni_troops_killed_ratio", "profileinfo_lb_omni_troops_killed_ratio_content",
         "lb_omni_troops_killed_ratio"},
        {"profile_lb_boss_monsters_killed", "profileinfo_lb_boss_monsters_killed_content", "lb_boss_monsters_killed"},
        {"profile_lb_boss_damage_dealt", "profileinfo_lb_boss_damage_dealt_content", "lb_boss_damage_dealt"},
        {"profile_lb_pvecity_troops_killed", "profileinfo_lb_pvecity_troops_killed_content",
         "lb_pvecity_troops_killed"},
        {"profile_lb_pve_cities_destroyed", "profileinfo_lb_pve_cities_destroyed_content", "lb_pve_cities_destroyed"},
    };
}

// Unlike the fixed tables, whose strings are left as they are, these rows carry text that is
// already localized with the resource's name filled in. Running it through localize() again would
// treat finished text as a key.
std::vector<Stat> tradedResources() {
    std::vector<Stat> rows;
    for (const Currency* currency : Currency::GetAll()) {
        // A currency needs both: one that is tradable but does not meet its display requirements
        // gets no row.
        if (!currency->meetsDisplayRequirements() || !currency->isTradable())
            continue;
        const Value values = {{"resource", localize(currency->name())}};
        // The id is the currency's internal name plus a suffix, so an internal name of `wood`
        // gives `wood_traded`.
        rows.push_back({localize("resource_traded", values), localize("profileinfo_resource_traded_content", values),
                        currency->getInternalName() + "_traded"});
    }
    return rows;
}

// Prefers the navigation scene when asked to, and falls back to the ordinary document stack when
// that scene does not exist, so the profile is opened either way. The early return keeps it from
// being pushed twice and `params` from being used after it was moved.
void push(std::string_view name, Value params, bool onNav) {
    if (onNav)
        if (const Ref<UINavScene> nav = UINavScene::GetInstance()) {
            nav->pushDocument(name, std::move(params));
            return;
        }
    pushDocument(name, std::move(params));
}

} // namespace

void ProfileVariant::openPlayerProfile(const Value& params) {
    push(kPlayerProfile, params, false);
}

void ProfileVariant::openPublicPlayerProfile(const Value& params) {
    push(kPublicProfile, params, false);
}

// Same document as openPlayerProfile(), but pushed on the navigation scene if there is one.
void ProfileVariant::openUINavPlayerProfile(const Value& params) {
    push(kPlayerProfile, params, true);
}

void ProfileVariant::openUINavPublicPlayerProfile(const Value& params) {
    push(kPublicProfile, params, true);
}

// The header is short when the favourite control is shown, hence the negation. A document without
// the header is left unchanged.
void ProfilePublicVariant::UpdateStatusHeader(rml::Document& document, bool favouriteHidden) {
    if (const Ref<rml::Element> header = document.GetElementById("status_header"))
        header->SetClass("header_bar_short", !favouriteHidden);
}

// Accepts the current empire's home province alone; with no current empire no province is valid.
bool ProfilePublicVariant::IsValidTargetProvinceId(int provinceId) {
    const Ref<Empire> empire = Empire::current();
    return empire && provinceId == Empire::GetHomeProvinceId(*empire);
}

// The first string is the key that details() takes, the second the section's title. A section
// added here also needs a branch in details(), or it comes out empty. The list is built once, so
// the returned reference stays valid.
const std::vector<ProfileStatsVariant::Section>& ProfileStatsVariant::info() {
    static const std::vector<Section> sections = {
        {"profile", "profile_profile"},
        {"combat_stats", "profile_combat_stats"},
        {"power_earned", "profile_power_earned"},
        {"hero_stats", "profile_hero_stats"},
        {"resource_help", "profile_resource_help"},
        {"misc", "profile_misc"},
        {"leaderboards", "profile_leaderboards"},
    };
    return sections;
}

// Takes the short keys of info(), not the titles of the grouped lists: `misc` gives rows,
// `profile_misc` gives none.
std::vector<Stat> ProfileStatsVariant::details(std::string_view sectionKey) {
    if (sectionKey == "profile")
        return {{"profile_name", "profile_content", ""}};
    if (sectionKey == "combat_stats")
        return combatStats();
    if (sectionKey == "power_earned")
        return powerStats();
    if (sectionKey == "hero_stats")
        return heroStats();
    if (sectionKey == "resource_help")
        return tradedResources();
    if (sectionKey == "misc")
        return miscStats();
    if (sectionKey == "leaderboards")
        return leaderboardStats();
    return {};
}

std::vector<Stat> ProfileStatsVariant::details_leaderboard() {
    return leaderboardStats();
}

// The resource group is empty on purpose of its header: dynamic_stats_callback() gives the rows
// for `profile_resource_help` when asked, so they follow the currencies of that moment.
std::vector<ProfileStatsVariant::Group> ProfileStatsVariant::details_public() {
    return {{"profile_combat_stats", combatStats()},
            {"profile_hero_stats", heroStats()},
            {"profile_resource_help", {}},
            {"profile_misc", miscStats()}};
}

std::vector<ProfileStatsVariant::Group> ProfileStatsVariant::details_private() {
    std::vector<Group> groups = details_public();
    // Puts the power group second, right after combat. The position counts on details_public()
    // starting with the combat group; the order becomes combat, power, hero, resources, misc.
    groups.insert(groups.begin() + 1, {"profile_power", powerStats()});
    return groups;
}

// Matches the group title used in details_public(), so the two strings must change together. Other
// headers get an empty list, as their rows are already in the group.
std::vector<Stat> ProfileStatsVariant::dynamic_stats_callback(std::string_view header) {
    return header == "profile_resource_help" ? tradedResources() : std::vector<Stat>{};
}

// The static is filled by the first call, with the deployment's changes applied before anyone can
// read it. Later calls return the same map.
const std::map<std::string, ProfileStatsHelper::Gate, std::less<>>& ProfileStatsHelper::Gates() {
    static const auto gates = [] {
        auto loaded = baseGates();
        ProfileStatsConfigVariant::ModifyRequiredFeature(loaded);
        return loaded;
    }();
    return gates;
}

// Changes `required` alone, so these ids are still hidden by HideWallDefBonusFeature as
// baseGates() set it. An id that is not in the map is passed over, not added.
void ProfileStatsConfigVariant::ModifyRequiredFeature(
    std::map<std::string, ProfileStatsHelper::Gate, std::less<>>& gates) {
    // This build gates the omni traps by the dark world's defence in place of the general omni statistics.
    for (const std::string_view id : {"omni_traps_killed", "lb_omni_traps_killed", "omni_traps_lost"})
        if (const auto found = gates.find(id); found != gates.end())
            found->second.required = "DarkWorldDefense";
}

// Checks in a fixed order: the hiding feature wins, then a required feature decides alone, then
// the setting. For `omni_traps_lost`, an active HideWallDefBonusFeature disables it at once;
// otherwise it depends on DarkWorldDefense. An id without an entry is enabled.
bool ProfileStatsVariant::isStatDisabled(std::string_view id) {
    const auto& gates = ProfileStatsHelper::Gates();
    const auto found = gates.find(id);
    if (found == gates.end())
        return false;
    const ProfileStatsHelper::Gate& gate = found->second;
    if (!gate.hiddenBy.empty() && GameFeatureProvince::isActive(gate.hiddenBy))
        return true;
    // Returns in either case, so a setting on the same gate would not be read.
    if (!gate.required.empty())
        return !GameFeatureProvince::isActive(gate.required);
    if (!gate.setting.empty())
        return !settingIsOn(gate.setting);
    return false;
}

// Censors the whole comment first, then halves it at line breaks until each piece has fewer than
// PROFILE_COMMENT_NEWLINE_LIMIT of them. The pieces joined in order give the censored text again,
// and a comment below the limit comes back as a single piece.
std::vector<std::string> ProfileCommentUtil::pieces(std::string_view comment) {
    const std::string text = URLUtils::censor(comment);
    std::vector<std::string> out;
    // The lambda gets itself as an argument, since it cannot name itself to recurse. Its views
    // point into `text`, which outlives the calls; each finished piece is copied into `out`.
    const auto cut = [&out](const auto& self, std::string_view piece) -> void {
        std::vector<std::size_t> breaks;
        for (std::size_t i = 0; i < piece.size(); ++i)
            if (piece[i] == '\n')
                breaks.push_back(i);
        if (static_cast<int>(breaks.size()) < PROFILE_COMMENT_NEWLINE_LIMIT) {
            out.emplace_back(piece);
            return;
        }
        // After the middle line break, which the first half keeps.
        const std::size_t middle = breaks[breaks.size() / 2 - 1];
        // The first half goes first, which keeps the pieces in reading order.
        self(self, piece.substr(0, middle + 1));
        self(self, piece.substr(middle + 1));
    };
    cut(cut, text);
    return out;
}

// Gives every piece a div of its own, appended after what the element already holds; nothing is
// cleared first, so a second call adds the comment again. The text is set separately from the
// markup, so it is not parsed as tags.
void ProfileCommentUtil::display_comment(rml::Element& element, std::string_view comment) {
    for (const std::string& piece : pieces(comment))
        if (const Ref<rml::Element> div = element.AppendChildFromRML(Markup::trusted("<div/>"), true))
            div->SetInnerText(piece);
}

// Joins user, empire and comment number in that order: user 12 of empire 3 with comment 45 gives
// `comment_12_3_45`. Code that looks the element up has to build the id the same way.
std::string ProfileCommentUtil::comment_elem_id(const Value& comment) {
    const Value commenter = comment["commenter"_k];
    return fmt::format("comment_{}_{}_{}", commenter["user_id"_k].integer64(), commenter["empire_id"_k].integer64(),
                       comment["comment_id"_k].integer64());
}

// Lists the battle categories by rising priority, leaving out those not flagged for display unless
// asked for them. Without the sheet the list is empty.
std::vector<Value> BattleCategoryDefinition::GetAllOrdered(bool includeNonDisplayable) {
    std::vector<Value> categories;
    if (const StaticClass* sheet = StaticData::FindClass("BattleCategoryDefinition"))
        for (const StaticData* record : sheet->GetAll())
            if (includeNonDisplayable || record->flag("display"_k))
                categories.push_back(record->values());
    // Equal priorities compare as neither before the other, so their order rests on stableSort().
    stableSort(categories,
               [](const Value& a, const Value& b) { return a["priority"_k].number() < b["priority"_k].number(); });
    return categories;
}

} // namespace veldrane
