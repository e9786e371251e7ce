/*
 * Fills a handler table with typed commands that do nothing but send one debug request. The
 * grouped functions describe a command by controller, action and parameters, and SendRequest wraps
 * that description in a handler which keeps its own copy. Nothing is sent at registration: when a
 * command runs, RequestParams turns its arguments into named values through argumentOf, and the
 * finished request goes to NetController. A few entries are copies of others in the same table, so
 * they have to be written after the entry they copy.
 */
#include "game/devtools/commands/RequestCommands.h"

#include "base/Log.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "framework/ui/widgets/screens/NetFeedback.h"

#include <fmt/core.h>

namespace veldrane::DebugCommandHelper {

namespace {

// Short names for the kinds, so that the parameter lists below stay readable in one line.
constexpr ArgKind kText = ArgKind::Text;
constexpr ArgKind kWhole = ArgKind::Whole;
constexpr ArgKind kReal = ArgKind::Real;

// Picks the value of one parameter. The fallback stands in only for an argument that was not
// typed; one that was typed but cannot be read as the wanted number gives an absent value instead.
// With {"amount", 2, kReal, 1}, a missing second argument gives 1, while "abc" in that place does
// not.
Value argumentOf(const RequestParam& param, const CommandNotification& command) {
    // A fixed parameter ends here before the command is looked at, so its kind plays no part and
    // nothing typed can change it.
    if (param.place <= 0)
        return param.fallback;
    const std::optional<std::string> typed = command.text(param.place);
    if (!typed)
        return param.fallback;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added.
    switch (param.kind) {
    case ArgKind::Text: return *typed;
    // The optional result carries a failed reading on as an absent value rather than as zero.
    case ArgKind::Whole: return Value(*typed).optionalInteger();
    case ArgKind::Real: return Value(*typed).optionalNumber();
    }
    // Reached only if the kind holds a value outside the three enumerators.
    return {};
}

/// One request, outside the queue unless its description asks for the queue.
void add(HandlerTable& handlers, std::string_view name, RequestSpec spec) {
    // Writing through the index means that a name registered twice keeps the later handler,
    // without any notice.
    handlers[std::string(name)] = SendRequest(std::move(spec));
}

// Entries with only a controller, an action and parameters use the positional form, which follows
// the field order of RequestSpec. Entries that set a flag name their fields instead, so reordering
// the struct affects both forms.
void addItemsAndUnlocks(HandlerTable& handlers) {
    add(handlers, "gain_all_dungeon_keys", {"inventory", "gain_all_dungeon_keys"});
    add(handlers, "gain_all_dungeon_items", {"inventory", "gain_all_dungeon_items"});
    add(handlers, "gain_all_specialized_speedups", {"inventory", "gain_all_specialized_speedups"});
    // The uid travels as typed text and the amount as a real number. With "x 3" typed the request
    // carries uid "x" and amount 3; with "x" alone the amount is 1.
    add(handlers, "ss_award", {"inventory", "debug_spreadsheet_award", {{"uid", 1}, {"amount", 2, kReal, 1}}});
    // Copies the handler just stored, so this must stay below the line that registers it. The copy
    // still sends debug_spreadsheet_award, and a later change to one entry would not reach the
    // other.
    handlers["item"] = handlers["ss_award"];
    // The verb goes into both the command and the action: "gain" registers gain_currency, which
    // sends debug_gain_currency. The amount is the first argument and the level the second, so
    // "500" alone sends amount 500 and level "1". The amount has no fallback and is left out when
    // nothing is typed.
    for (const std::string_view verb : {"gain", "spend"})
        add(handlers, std::string(verb) + "_currency",
            {"inventory",
             "debug_" + std::string(verb) + "_currency",
             {{"level", 2, kText, "1"}, {"amount", 1, kReal}}});
    add(handlers, "gain_unlock_all_avatars", {"inventory", "gain_unlock_all_avatars"});
    add(handlers, "gain_unlock_all_adornments", {"inventory", "gain_unlock_all_adornments"});
    // Awarding and revoking share one action and differ only in the fixed status, 1 here and 0
    // below. Place 0 keeps the status out of reach of the typed arguments, and the unlock is read
    // from the second place.
    add(handlers, "award_displayable",
        {"displayable_unlocks", "set_unlock_status_debug", {{"unlock", 2}, {"status", 0, kWhole, 1}}});
    add(handlers, "revoke_displayable",
        {"displayable_unlocks", "set_unlock_status_debug", {{"unlock", 2}, {"status", 0, kWhole, 0}}});
    add(handlers, "casino_chest", {"cas", "debug_give_chest", {{"uid", 1}}});
}

/// The beast requests of one building slot.
DebugCommand::Handler unlock_beast_building(std::string_view slot) {
    // The slot becomes a fixed parameter when the handler is built, so the command needs no
    // argument and one function serves several buildings.
    return SendRequest({"beast", "unlock_beast_building_debug", {{"slot", 0, kText, slot}}});
}

// Counterpart of unlock_beast_building with the same fixed slot; only the action differs.
DebugCommand::Handler reset_beast_building(std::string_view slot) {
    return SendRequest({"beast", "reset_beast_building_debug", {{"slot", 0, kText, slot}}});
}

// Registers the commands that deal with heroes, their skills and beasts. Whole numbers and real
// numbers are chosen for each parameter separately, so check the kind before reusing an entry as a
// pattern.
void addHeroesAndBeasts(HandlerTable& handlers) {
    add(handlers, "set_resurrection_delay_time",
        {"hero", "set_resurrection_delay_time", {{"resurrect_time", 1, kWhole}}});
    add(handlers, "reduce_resurrection_window_to",
        {"hero", "reduce_resurrection_window_to", {{"window_time", 1, kWhole}}});
    add(handlers, "max_all_skills", {"hero", "max_all_skills"});
    // Being silent, a refusal of this request shows up as a toast from SendRequest instead of the
    // error popup.
    add(handlers, "hero_skills_to_level",
        {.controller = "hero", .action = "hero_skills_to_level", .params = {{"level", 1, kWhole}}, .silent = true});
    add(handlers, "execute_own_hero", {"hero", "execute_hero_debug"});
    // Two kinds and two steps give four commands: heroskill_to, heroskill_award, beastskill_to and
    // beastskill_award.
    for (const std::string_view kind : {"heroskill", "beastskill"})
        for (const std::string_view step : {"_to", "_award"}) {
            const std::string name = std::string(kind) + std::string(step);
            // The same string is both command name and action, so renaming the command here would
            // also change what the server is asked for.
            add(handlers, name, {"preset", name, {{"uid", 1}, {"level", 2, kWhole}}});
        }
    // Registers an unlock and a reset command for each slot, such as unlock_beast_den and
    // reset_beast_den. The slot string is used in the command name and also sent as the parameter.
    for (const std::string_view slot : {"beast_den", "mount_stables"}) {
        handlers["unlock_" + std::string(slot)] = unlock_beast_building(slot);
        handlers["reset_" + std::string(slot)] = reset_beast_building(slot);
    }
    add(handlers, "activate_beast", {"beast", "activate_beast", {{"beast_id", 1, kReal}}});
    add(handlers, "max_all_beast_skills", {"beast", "max_all_beast_skills", {{"beast_uid", 1, kText, ""}}});
    add(handlers, "reset_all_beast_skills", {"beast", "reset_all_beast_skills", {{"beast_uid", 1, kText, ""}}});
    // The new value comes first and the beast second, so a value can be typed alone. The level
    // command below keeps the same order.
    add(handlers, "set_beast_health",
        {"beast", "set_beast_health_debug", {{"new_count", 1, kReal}, {"beast_uid", 2, kText, ""}}});
    add(handlers, "set_beast_level",
        {"beast", "set_beast_level_debug", {{"new_level", 1, kReal}, {"beast_uid", 2, kText, ""}}});
    add(handlers, "unlock_all_heroes", {"hero", "debug_unlock_all_heroes"});
    // Queued, unlike the entries around it: SendRequest turns this flag into a request that waits
    // its turn in the queue.
    add(handlers, "add_hero", {.controller = "Hero", .action = "add_hero", .queued = true});
    add(handlers, "set_active_hero",
        {.controller = "Hero", .action = "set_active_hero", .params = {{"hero_id", 1, kWhole}}, .queued = true});
    add(handlers, "clear_execution_timers", {"hero", "clear_execution_timers"});
    // Both names stay text and are told apart by order alone: first the empire the hero comes
    // from, then the one it goes to.
    add(handlers, "capture_hero", {"hero", "capture_hero", {{"from_empire_name", 1}, {"to_empire_name", 2}}});
}

void addCrafting(HandlerTable& handlers) {
    // Pairs a command name with the type it sends. The views point at string literals, so they
    // remain valid after this function returns.
    const std::pair<std::string_view, std::string_view> gains[] = {
        {"gain_all_cores", "core"}, {"gain_all_pieces", "piece"},       {"gain_all_materials", "material"},
        {"gain_all_gems", "gem"},   {"gain_all_insignias", "insignia"},
    };
    // These commands differ only in their fixed type: gain_all_gems sends craft/gain_all with type
    // "gem". A new type under the same action needs only a new row.
    for (const auto& [name, type] : gains)
        add(handlers, name, {"craft", "gain_all", {{"type", 0, kText, type}}});
    // Vials and ingredients use the same action name as the loop above but another controller,
    // which is why they are not rows of its table.
    add(handlers, "gain_all_vials", {"craftpotion", "gain_all", {{"type", 0, kText, "vial"}}});
    add(handlers, "gain_all_ingredients", {"craftpotion", "gain_all", {{"type", 0, kText, "ingredient"}}});
    add(handlers, "max_craft_recipes", {.controller = "craft", .action = "max_craft_recipes", .silent = true});
    add(handlers, "gain_craft_set", {"craft", "gain_craft_set", {{"uid", 1}}});
    add(handlers, "gain_all_map_pieces", {"TreasureMap", "gain_pieces"});
    add(handlers, "gain_all_maps", {"TreasureMap", "gain_maps"});
    add(handlers, "reset_reward_timers", {"RewardGenerator", "reset_timers"});
    add(handlers, "level_gear_set", {"craft", "level_gear_set", {{"set_uid", 1}, {"level", 2, kWhole}}});
    add(handlers, "cancel_current_potion", {"craft_potion", "cancel_current_potion"});
    add(handlers, "reset_shatter_cooldown", {"craft", "reset_disenchant_cooldown_debug"});
    // Takes three arguments in this order: category, value and amount. Only the amount is
    // converted; the two uids are sent as typed.
    add(handlers, "research_socket_value",
        {"craft",
         "research_socket_value_debug",
         {{"research_category_uid", 1}, {"research_socket_value_uid", 2}, {"amount", 3, kWhole}}});
    // The item stays text while quality and star level are read as whole numbers. Either number is
    // left out if it is missing or unreadable, and the rest of the request is still sent.
    add(handlers, "set_quality_and_star_level",
        {"craft",
         "debug_set_quality_and_star_level",
         {{"item_uid", 1}, {"quality", 2, kWhole}, {"star_level", 3, kWhole}}});
}

// Registers research, city, monster, missile, invasion and wall commands. Queued and unqueued
// requests are mixed here, so the flag has to be decided for each entry and not taken from its
// neighbour.
void addResearchAndCity(HandlerTable& handlers) {
    add(handlers, "research_to", {"preset", "research_to", {{"uid", 1}, {"level", 2, kWhole}}});
    add(handlers, "clear_all_researches", {"preset", "clear_all_researches"});
    add(handlers, "clear_research_category", {"preset", "clear_research_category", {{"uid", 1}}});
    // The places are the reverse of the order in which the parameters are listed: "5 abc" sends
    // count 5 and category "abc".
    add(handlers, "research_order_category",
        {"City", "reset_category_to_order_index_debug", {{"category", 2}, {"count", 1, kWhole}}});
    add(handlers, "pushback_deposit_sec", {"city", "pushback_deposit_sec", {{"pushback_sec", 1, kWhole}}});
    add(handlers, "reduce_time_deposit_sec", {"city", "reduce_time_deposit_sec", {{"sec", 1, kWhole}}});
    add(handlers, "unlock_banner_stand", {"city", "unlock_banner_stand_debug"});
    add(handlers, "lock_banner_stand", {"city", "lock_banner_stand_debug"});
    add(handlers, "reset_banner_timers", {"city_banner", "reset_timers_debug"});
    add(handlers, "enable_free_conversion", {"city", "enable_free_conversion_debug"});
    add(handlers, "disable_free_conversion", {"city", "disable_free_conversion_debug"});
    add(handlers, "gift_buildings", {"city", "gift_buildings", {{"level", 1, kWhole}}});
    add(handlers, "gain_all_building_luck", {"city", "debug_max_building_luck_level"});
    add(handlers, "bump_stats", {"empire", "bump_stats"});
    // The unit comes first as text, then the count as a real number. The variant for all units
    // below has no unit, so there the count moves to the first place.
    add(handlers, "set_unit_count", {"city", "debug_set_unit_count", {{"unit_id", 1}, {"count", 2, kReal}}});
    add(handlers, "set_all_units_count", {"city", "debug_set_all_units_count", {{"count", 1, kReal}}});
    add(handlers, "hospitalize", {"city", "debug_hospitalize", {{"unit_id", 1}, {"count", 2, kReal}}});
    add(handlers, "instant_full_production",
        {.controller = "city", .action = "instant_full_production", .queued = true});
    add(handlers, "finish_running_researches",
        {.controller = "city", .action = "finish_running_researches", .queued = true});
    add(handlers, "clear_permanent_boosts", {"empire", "debug_clear_empire_awardable_bonuses"});
    add(handlers, "unlock_buildings", {"debug_city", "unlock_buildings"});
    add(handlers, "repair_buildings", {"debug_city", "repair_buildings"});
    add(handlers, "set_core_gear_time", {"debug_city", "set_core_gear_time", {{"remaining", 1, kWhole}}});
    add(handlers, "reset_fuel_tp_cooldown", {"city", "debug_reset_fuel_tp_cooldown"});
    add(handlers, "update_territory_map", {"map", "update_territory_map"});
    add(handlers, "unlock_vip_gift", {"gift", "unlock_gift_package"});
    add(handlers, "gain_all_monsters",
        {.controller = "monster_march", .action = "debug_gain_all_monster_toggles", .queued = true});
    add(handlers, "remove_all_monsters",
        {.controller = "monster_march", .action = "debug_remove_all_monster_toggles", .queued = true});
    // Both names serve as command and action alike, and both take the slot as their first
    // argument.
    for (const std::string_view name : {"missile_ready", "missile_finish_cooldown"})
        add(handlers, name,
            {.controller = "missile", .action = std::string(name), .params = {{"slot_id", 1, kWhole}}, .queued = true});
    // Without an argument the time is sent as 0. An argument that is not a whole number does not
    // fall back to 0; the parameter is then absent.
    add(handlers, "instant_besiege", {"debug_city_invasion", "instant_besiege", {{"time_until_invade", 1, kWhole, 0}}});
    add(handlers, "instant_invade", {.controller = "debug_city_invasion", .action = "instant_invade", .queued = true});
    add(handlers, "stop_invade", {.controller = "debug_city_invasion", .action = "stop_invade", .queued = true});
    // An untyped duration is sent as -1, so the server receives the parameter in that case too.
    add(handlers, "wall_set_fire",
        {.controller = "debug_city_wall",
         .action = "set_fire",
         .params = {{"duration", 1, kWhole, -1}},
         .queued = true});
    add(handlers, "wall_stop_fire", {.controller = "debug_city_wall", .action = "instant_stop_fire", .queued = true});
    // A second name for the same request, copied from the entry above and therefore dependent on
    // it being registered first.
    handlers["wall_stop_fire_dup"] = handlers["wall_stop_fire"];
    add(handlers, "wall_health",
        {.controller = "debug_city_wall",
         .action = "update_wall_health",
         .params = {{"amount", 1, kWhole}},
         .queued = true});
    add(handlers, "wall_cooldown",
        {.controller = "debug_city_wall",
         .action = "update_repair_cooldown",
         .params = {{"duration", 1, kWhole}},
         .queued = true});
}

// Registers march, map, dungeon, pantheon and radar commands. Several names differ from the action
// they send, so search for both when tracing a request.
void addWorldAndModes(HandlerTable& handlers) {
    add(handlers, "recall_all", {"march", "recall_all"});
    add(handlers, "recall_all_timer_reset", {"march", "recall_all_timer_reset"});
    // No kind is given, so hp travels as the text that was typed and not as a number.
    add(handlers, "reduce_pve_7_hp", {"map", "reduce_pve_7_hp", {{"hp", 1}}});
    add(handlers, "reset_wonder_titles", {"Wonder", "reset_province_titles_debug"});
    add(handlers, "gain_dungeon_hr_mode",
        {.controller = "PrizeCave", .action = "gain_dungeon_hr_mode", .queued = true});
    add(handlers, "gain_dungeon_ua_mode",
        {.controller = "PrizeCave", .action = "gain_dungeon_ultimate_mode", .queued = true});
    add(handlers, "jump_dungeon_floor", {"dungeon", "jump_dungeon_floor", {{"floor_id", 1, kWhole}}});
    add(handlers, "unlock_city_dungeon_levels",
        {"dungeon", "unlock_city_dungeon_levels", {{"unlock_level", 1, kWhole}}});
    add(handlers, "unlock_all_city_dungeon_levels", {"dungeon", "unlock_all_city_dungeon_levels"});
    add(handlers, "dungeon_gain_mana", {"dungeon", "gain_mana"});
    add(handlers, "dungeon_gain_hp", {"dungeon", "gain_hp"});
    add(handlers, "dungeon_gain_moves", {"dungeon", "gain_moves"});
    add(handlers, "activate_pantheon_toggle",
        {.controller = "pantheon", .action = "debug_activate_toggle", .params = {{"toggle_uid", 1}}, .queued = true});
    // Maps radar commands without parameters to their actions; the loop below sends them through
    // the queue.
    const std::pair<std::string_view, std::string_view> radar[] = {
        {"radar_intel_complete", "debug_complete_all_active"},
        {"radar_intel_claim", "debug_claim_all_completed"},
        {"radar_intel_test_all_combo", "debug_test_rarity_level_and_types"},
    };
    for (const auto& [name, action] : radar)
        add(handlers, name, {.controller = "debug_radar_intel", .action = std::string(action), .queued = true});
    // Read as a real number, so a fraction survives: 3.5 is sent as 3.5. The strength command
    // below takes a whole number instead.
    add(handlers, "radar_intel_set_level",
        {.controller = "debug_radar_intel",
         .action = "debug_set_radar_level",
         .params = {{"level_and_exp_percent", 1, kReal}},
         .queued = true});
    add(handlers, "radar_intel_set_strength",
        {.controller = "debug_radar_intel",
         .action = "debug_set_radar_strength",
         .params = {{"level", 1, kWhole}},
         .queued = true});
}

void addAllianceAndEvents(HandlerTable& handlers) {
    add(handlers, "set_alliance_inactive", {"alliance", "set_alliance_inactive", {{"alliance_tag", 1}}});
    add(handlers, "set_alliance_group_inactive", {"alliancegroup", "set_alliance_group_inactive", {{"group_tag", 1}}});
    // Builds four names, from give_expired_alliance_gifts to give_old_alliance_group_gifts. The
    // action is the command name with "_debug" added.
    for (const std::string_view age : {"expired", "old"})
        for (const std::string_view kind : {"alliance", "alliance_group"}) {
            const std::string name = fmt::format("give_{}_{}_gifts", age, kind);
            add(handlers, name, {"giftdebug", name + "_debug", {{"amount", 1, kWhole}}});
        }
    // These names carry no age, so the expiry is typed as a second argument: "5 60" sends amount 5
    // and expire 60.
    for (const std::string_view kind : {"alliance", "alliance_group"}) {
        const std::string name = fmt::format("give_{}_gifts", kind);
        add(handlers, name, {"giftdebug", name + "_debug", {{"amount", 1, kWhole}, {"expire", 2, kWhole}}});
    }
    // Moves ahead by one day when no number is typed.
    add(handlers, "daily_login_fast_forward",
        {"debug_login_streak", "daily_login_fast_forward", {{"days", 1, kWhole, 1}}});
    add(handlers, "daily_login_next",
        {.controller = "debug_login_streak",
         .action = "daily_login_next",
         .params = {{"streak_uid", 1}},
         .queued = true});
    add(handlers, "daily_login_all_next",
        {.controller = "debug_login_streak", .action = "daily_login_all_next", .queued = true});
    // The type is the number 1 if it is not typed, but text as soon as it is, because the fallback
    // passes through argumentOf without conversion.
    add(handlers, "subscription_set_interval",
        {"subscription", "debug_set_interval", {{"interval", 1}, {"type", 2, kText, 1}}});
    // This command and the next send the same action and differ only in the fixed collect_rewards.
    // The type is still read from the second place, since a fixed parameter uses up no argument.
    add(handlers, "subscription_add_index",
        {"subscription",
         "debug_add_index",
         {{"add_index", 1}, {"collect_rewards", 0, kText, false}, {"type", 2, kText, 1}}});
    add(handlers, "subscription_add_index_collect",
        {"subscription",
         "debug_add_index",
         {{"add_index", 1}, {"collect_rewards", 0, kText, true}, {"type", 2, kText, 1}}});
    // Research commands without parameters. Those that need a research uid are in the second
    // table, because each loop gives one parameter list to all its rows.
    const std::pair<std::string_view, std::string_view> research[] = {
        {"ar_finish_all", "debug_finish_all"},
        {"ar_reset_all", "debug_reset_all"},
        {"ar_reset_donation_limit", "debug_reset_donation_limit"},
    };
    for (const auto& [name, action] : research)
        add(handlers, name, {"alliance_research", std::string(action)});
    const std::pair<std::string_view, std::string_view> donations[] = {
        {"ar_increase_level", "debug_research"},
        {"ar_donate", "debug_donate"},
        {"ar_donate_all", "debug_donate_all"},
        {"ar_donate_reset", "debug_donate_reset"},
    };
    for (const auto& [name, action] : donations)
        add(handlers, name, {"alliance_research", std::string(action), {{"research_uid", 1}}});
}

// Registers commands for shields, quests, vip levels, leaderboards and the ascend_friend requests,
// which log the server's answer.
void addPlayerState(HandlerTable& handlers) {
    add(handlers, "increase_resources", {"preset", "increase_resources"});
    add(handlers, "remove_peace_shield", {"preset", "remove_peace_shield"});
    add(handlers, "set_peace_shield_duration", {"preset", "set_peace_shield_duration", {{"minutes", 1, kWhole}}});
    add(handlers, "give_all_research", {.controller = "preset", .action = "give_all_research", .silent = true});
    add(handlers, "set_ascended_level",
        {.controller = "preset",
         .action = "set_ascended_level",
         .params = {{"skill_type", 1}, {"level", 2, kWhole}},
         .silent = true});
    add(handlers, "collect_empire_quests", {"quest", "collect_empire_quests"});
    add(handlers, "complete_empire_quests", {"quest", "complete_empire_quests"});
    add(handlers, "complete_chapter_quests", {"debug_event_quest", "complete_chapter_quests"});
    add(handlers, "complete_current_chapter", {"debug_event_quest", "complete_current_chapter"});
    // Copied from the line above, so both names send an identical request.
    handlers["complete_current_chapter_dup"] = handlers["complete_current_chapter"];
    add(handlers, "set_vip_level", {"vip", "set_vip_level", {{"level", 1, kWhole}}});
    add(handlers, "gain_all_vip", {"vip", "set_vip_to_max"});
    add(handlers, "add_vip_levels", {"vip", "debug_add_vip_levels", {{"levels", 1, kWhole}}});
    add(handlers, "add_market_credit", {"market", "add_market_credit", {{"credit", 1, kWhole}}});
    add(handlers, "apply_leaderboard_titles", {"leaderboard", "refresh_leaderboard_titles"});
    // The start and end commands take the same two arguments and differ in their action. With
    // logAnswer set, the reply is written to the log, as no popup or other handling here would
    // show it.
    add(handlers, "ascend_friend_start_iso",
        {.controller = "ascend_friend",
         .action = "debug_start_campaign_by_iso_id",
         .params = {{"iso_id", 1, kReal}, {"campaign_data_uid", 2}},
         .queued = true,
         .logAnswer = true});
    add(handlers, "ascend_friend_end_iso",
        {.controller = "ascend_friend",
         .action = "debug_end_campaign_by_iso_id",
         .params = {{"iso_id", 1, kReal}, {"campaign_data_uid", 2}},
         .queued = true,
         .logAnswer = true});
    add(handlers, "ascend_friend_accpeted_by",
        {.controller = "ascend_friend",
         .action = "debug_accept",
         .params = {{"invitee_name", 1}},
         .queued = true,
         .logAnswer = true});
    add(handlers, "ascend_friend_declined_by",
        {.controller = "ascend_friend",
         .action = "debug_decline",
         .params = {{"invitee_name", 1}},
         .queued = true,
         .logAnswer = true});
    add(handlers, "ascend_friend_delete_all",
        {.controller = "ascend_friend", .action = "debug_delete_all", .queued = true, .logAnswer = true});
    add(handlers, "ascend_me",
        {.controller = "ascend_friend",
         .action = "debug_ascend_me",
         .params = {{"preset_name", 1}},
         .queued = true,
         .logAnswer = true});
}

} // namespace

// Reads the parameters in the order of their descriptions, though each finds its argument by its
// own place. For hospitalize, "u7 20" gives unit_id "u7" and count 20.
Value RequestParams(const std::vector<RequestParam>& params, const CommandNotification& command) {
    Value values = Value::map();
    for (const RequestParam& param : params)
        values.set(param.key, argumentOf(param, command));
    return values;
}

// The returned handler owns the description, so it may outlive the caller's copy and run many
// times. It builds a new request on each run and only reads the description.
DebugCommand::Handler SendRequest(RequestSpec spec) {
    return [spec = std::move(spec)](const CommandNotification& command) {
        // The flag is turned round here: the description says queued, the request says _noqueue. A
        // description that leaves queued at false therefore goes past the queue.
        NetRequest request{.controller = spec.controller,
                           .action = spec.action,
                           .params = RequestParams(spec.params, command),
                           ._noqueue = !spec.queued,
                           ._silent = spec.silent};
        // The callback is set only on request, so otherwise the answer is not handled here.
        if (spec.logAnswer)
            request.callback = [](const Value& answer) { log::info("%s", log::pformat(answer)); };
        // A quiet request keeps the error popup away, but the developer still hears that the server refused it.
        if (spec.silent)
            request._onError = [](const NetError& error) {
                Toasts::pushToast(CommonPopups::kNoticeTitle, NetFeedback::Describe(error));
            };
        // The request is handed over by move and must not be used after this line; the description
        // stays intact for the next run.
        NetController::GetInstance().netRequest(std::move(request));
    };
}

// No group reads an entry written by another, so the groups may be reordered; only the copies
// inside a group depend on order.
void AddRequestHandlers(HandlerTable& handlers) {
    addItemsAndUnlocks(handlers);
    addHeroesAndBeasts(handlers);
    addCrafting(handlers);
    addResearchAndCity(handlers);
    addWorldAndModes(handlers);
    addAllianceAndEvents(handlers);
    addPlayerState(handlers);
}

} // namespace veldrane::DebugCommandHelper
