/*
 * Draws the alliance cave's building page and the bars, log and popups that go with a visit. The
 * building page makes a new AlliancePrizeCaveManager for each spectate or enter and shuts down the
 * one before if it is still alive. The other documents get their watchers and callbacks as params;
 * a refresh reads the watchers again and copes with a missing one. Apart from the skill bar's
 * chosen ability, what they show comes from those params, the sheets and the player's own data.
 */
#include "game/modes/caves/alliance/screens/AllianceCaveScreens.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/city/Empire.h"
#include "game/items/EmpireInventory.h"
#include "game/military/heroes/Hero.h"
#include "game/modes/caves/alliance/APCUtils.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveBattleReport.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveDef.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveManager.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSheets.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRTimer.h"

// The alliance cave building's page, from which visits start, and the documents of the cave scene.

namespace veldrane {
namespace {

/// The visit that the page started, kept until the next one.
struct Visit {
    Ref<AlliancePrizeCaveManager> manager;
};

// One visit runs at a time: a manager that is still alive is shut down before its place is taken.
// The slot may hold a visit that has already ended, so `alive` is tested and not just the pointer.
Ref<AlliancePrizeCaveManager> newVisit() {
    if (const Ref<AlliancePrizeCaveManager>& last = Runtime::get<Visit>().manager; last && last->alive)
        last->shutdown();
    return Runtime::get<Visit>().manager = make<AlliancePrizeCaveManager>();
}

Ref<Watcher> watcherParam(const DocumentController& page, Key name) {
    return page.param(name).as<Watcher>();
}

// Needs `user_id` and `name` in the table. Without a current empire nobody counts as the player,
// and the display name is used.
std::string heroName(const Value& hero) {
    const Ref<Empire> empire = Empire::current();
    if (empire && hero["user_id"_k].integer64() == empire->user_id())
        return localize("battle_report_you");
    return Hero::DisplayName(hero["name"_k].text());
}

// A uid that no sheet knows is shown as it is, so the reward still appears in its list.
std::string rewardName(std::string_view uid) {
    const StaticData* item = StaticData::FetchByUID(uid);
    return item ? localize(item->getName()) : std::string(uid);
}

std::string abilityName(const Value& id) {
    const AlliancePrizeCaveAbilityDef* ability = AlliancePrizeCaveAbilityDef::Get(id.integer());
    return ability ? localize(ability->getName()) : std::string();
}

class AllianceCavePage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        const bool member = PlayerContext::hasAlliance();
        setVisible("apc_need_alliance", !member);
        // Cleared before the membership test, so rows from an earlier setUp neither stay for a
        // player without an alliance nor appear twice for a member.
        removeChildren("apc_caves");
        if (!member)
            return;
        for (const AlliancePrizeCaveDef* cave : AlliancePrizeCaveDef::GetAll()) {
            const int id = cave->id();
            const AlliancePrizeCaveDef::RunCost cost = cave->getCaveRunCost();
            append("apc_caves",
                   markup("<div id='apc_cave_{}' class='panel apc_cave_row'><div class='title'>{}</div>"
                          "<div class='row'><img class='inline_icon' src='{}'/><val>{}</val></div>"
                          "<div class='hbox'><div id='apc_watch_{}' class='button quiet'>apc_watch</div>"
                          "<div id='enter_cave_{}' class='button primary'>apc_enter</div></div></div>",
                          id, cave->cave_name(), cave->getCaveCostImage(), comma_format(cost.amount), id, id));
            onClick("apc_watch_" + std::to_string(id), [id] {
                newVisit()->spectate(id, 0, [](bool entered) {
                    if (!entered)
                        Popup::LoadModal("error_popup.rml",
                                         {{"title", "error_title"}, {"description", "apc_watch_failed"}});
                });
            });
            // The new visit is made only in the prompt's callback, so opening the prompt alone
            // does not shut down an earlier visit.
            onClick("enter_cave_" + std::to_string(id), [id] {
                APCUtils::PromptUserForRunCosts(id, false, Value(), 0, 0,
                                                [](int caveId, bool, const Value&, int runNumber, int, bool) {
                                                    newVisit()->enter(caveId, runNumber);
                                                });
            });
        }
    }
};

class APCTopNavBar final : public DocumentController {
    void onLoad() override {
        setLocalizedText("apc_title", param("title"_k));
        // The callback is read at the click, and a param that is not a function makes the button
        // do nothing.
        onClick("apc_back", [this] {
            if (const Value back = param("on_back_clicked"_k); back.isFunction())
                back();
        });
    }
};

// Shows level, round, time left and the monster's health. The watchers report changed data, while
// the one-second tick is needed for the countdown, which moves without any change in them.
class APCMonsterBar final : public DocumentController {
    void onLoad() override {
        const Ref<Watcher> monsters = watcherParam(*this, "monsters"_k);
        const Ref<Watcher> state = watcherParam(*this, "state"_k);
        if (monsters)
            own(monsters->addListener([this](const Watcher::Change&) { refresh(); }));
        if (state)
            own(state->addListener([this](const Watcher::Change&) { refresh(); }));
        every(1, [this] { refresh(); });
    }

    void refresh() {
        const Ref<Watcher> monsters = watcherParam(*this, "monsters"_k);
        const Ref<Watcher> state = watcherParam(*this, "state"_k);
        if (!state)
            return;
        setLocalizedText(
            "apc_level", "apc_level_round",
            {{"level", state->get("level_id"_k).integer(1)}, {"round", state->get("round_id"_k).integer(1)}});
        const Value players = state->get("player_count"_k);
        setText("apc_players", players.isNumber() ? comma_format(players.number()) : players.text());
        // The end is compared with serverTime() and not with the device clock. With 12.7 seconds
        // left the cast gives "12s", a passed end gives "0s", and no end leaves the text empty.
        const double ends = state->get("round_end_ts"_k).number();
        setText("apc_round_time",
                ends > 0 ? std::to_string(std::max(0, static_cast<int>(ends - serverTime()))) + "s" : "");
        std::string name;
        double fraction = 0;
        if (monsters) {
            // The bar has room for one monster: the first record with a definition wins and the
            // loop stops there. Records that are no watcher or have no `def` are passed over.
            for (const auto& [slot, record] : monsters->fields()) {
                const Ref<Watcher> monster = record.as<Watcher>();
                const auto* definition =
                    monster ? monster->get("def"_k).as<const AlliancePrizeCaveMonsterDef>().get() : nullptr;
                if (!definition)
                    continue;
                name = localize(definition->getName());
                const double max = monster->get("hp_max"_k).number();
                // The record holds damage, not remaining health: 125 taken of 500 gives 0.75 and a
                // bar of 75%. The clamp stops the bar at 0 when damage exceeds the maximum, and a
                // maximum of 0 is kept out of the division.
                fraction = max > 0 ? std::clamp(1 - monster->get("damage_taken"_k).number() / max, 0.0, 1.0) : 0;
                break;
            }
        }
        // Written even when no monster was found, which clears the name and empties the bar left
        // by the one before.
        setText("apc_monster_name", name);
        setProperty("apc_monster_hp_fill", "width", std::to_string(static_cast<int>(fraction * 100)) + "%");
    }
};

class PlayersBar final : public DocumentController {
    void onLoad() override {
        if (const Ref<Watcher> heroes = watcherParam(*this, "heroes"_k))
            own(heroes->addListener([this](const Watcher::Change&) { refreshSoon(); }));
        refresh();
    }

    /// A round changes every hero's record at once: the bar is drawn again once for all of them, not once for each.
    void refreshSoon() {
        // A held timer means a redraw is already on its way and will read the latest data, so this
        // change needs none of its own.
        if (_refresh)
            return;
        _refresh = after(0, [this] {
            // Let go before drawing, so that a later change can schedule a new redraw; a handle
            // left here would block all further ones.
            _refresh = {};
            refresh();
        });
    }

    void refresh() {
        const Ref<Watcher> heroes = watcherParam(*this, "heroes"_k);
        removeChildren("apc_players_list");
        if (!heroes)
            return;
        for (const auto& [user, record] : heroes->fields()) {
            const Ref<Watcher> hero = record.as<Watcher>();
            if (!hero)
                continue;
            append("apc_players_list",
                   markup("<div class='apc_player'><val>{}</val> <val class='muted'>{}</val></div>",
                          heroName(hero->toTable()), abilityName(hero->get("selected_ability_id"_k))));
        }
    }

    Ref<ZRTimer> _refresh;
};

class APCCombatLog final : public DocumentController {
    void onLoad() override {
        if (const Ref<Watcher> lines = watcherParam(*this, "log_infos"_k))
            own(lines->addListener([this](const Watcher::Change&) { refresh(); }));
        refresh();
    }

    void refresh() {
        removeChildren("apc_log_lines");
        const Ref<Watcher> lines = watcherParam(*this, "log_infos"_k);
        // An empty frame says nothing: the log shows once there is a line.
        setVisible("apc_log_lines", lines && lines->size() > 0);
        if (!lines)
            return;
        // Only the newest six lines are drawn: with 10 lines the loop runs from index 4 to 9, with
        // 3 from 0 to 2. Taking the smaller count also keeps the unsigned subtraction below from
        // wrapping.
        const std::size_t shown = std::min<std::size_t>(lines->size(), 6);
        for (std::size_t index = lines->size() - shown; index < lines->size(); ++index) {
            const Value line = lines->at(index);
            append("apc_log_lines", markup("<div class='apc_log_line apc_{}'><val>{}</val></div>",
                                           line["color"_k].text(), line["text"_k].text()));
        }
    }
};

class APCJoinBar final : public DocumentController {
    void onLoad() override {
        onClick("apc_join", [this] {
            if (const Ref<AlliancePrizeCaveManager> manager = param("apc_manager"_k).as<AlliancePrizeCaveManager>())
                manager->join();
        });
    }
};

/// The participant's choice of ability for the coming round.
class APCSkillBar final : public DocumentController {
    // Publishing `reset` lets code outside the bar drop the choice; within this class only a
    // failed request does so.
    void onLoad() override {
        publish("reset", [this] { reset(); });
        onClick("apc_leave", [this] {
            if (const Value leave = param("leave_scene"_k); leave.isFunction())
                leave();
        });
        for (const AlliancePrizeCaveAbilityDef* ability : AlliancePrizeCaveAbilityDef::GetAll()) {
            const int id = ability->id();
            // An ability paid with an item counts the items left; the hero's basic attack stands out from the rest.
            const Markup count = APCUtils::IsItemAbility(id)
                                     ? markup("<val id='apc_ability_count_{}' class='apc_ability_count'/>", id)
                                     : Markup();
            // The count element is built for item abilities alone, and refresh() writes to its id
            // under the same test; the two must stay in step.
            append("apc_abilities",
                   markup("<div id='apc_ability_{}' class='apc_ability{}'><img src='{}'/><div class='small'>{}</div>"
                          "{}</div>",
                          id, APCUtils::IsBasicAttackAbility(id) ? " apc_basic" : "", ability->icon(),
                          ability->getName(), count));
            onClick("apc_ability_" + std::to_string(id), [this, id] { choose(id); });
        }
        if (const Ref<Watcher> state = watcherParam(*this, "state"_k))
            own(state->addListener("playback_mode"_k, [this](const Watcher::Change&) { refresh(); }));
        listenTo<EmpireInventory>([this] { refresh(); });
        refresh();
    }

    /// Whether the player holds every item that the ability uses up.
    static bool affordable(const AlliancePrizeCaveAbilityDef& ability) {
        // Costs are checked one by one, so holding 1 of an item that costs 2 is enough to fail. An
        // ability without costs passes.
        for (const auto& [uid, amount] : ability.use_costs())
            if (EmpireInventory::CountItem(uid) < amount)
                return false;
        return true;
    }

    // Accepts one choice and holds it until reset(). Taps are ignored while a choice stands or a
    // playback runs, and an item ability that cannot be paid for is refused before any request
    // goes out.
    void choose(int abilityId) {
        const Ref<Watcher> state = watcherParam(*this, "state"_k);
        if (_chosen || (state && state->get("playback_mode"_k).truthy()))
            return;
        if (const AlliancePrizeCaveAbilityDef* ability = AlliancePrizeCaveAbilityDef::Get(abilityId);
            ability && APCUtils::IsItemAbility(abilityId) && !affordable(*ability))
            return;
        // Set before the request, so a second tap during the wait is ignored and the bar shows the
        // choice at once. An error takes it back through reset().
        _chosen = abilityId;
        refresh();
        netRequest({.controller = "alliance_prize_cave",
                    .action = "select_ability",
                    .params = {{"cave_id", param("cave_id"_k)}, {"ability_id", abilityId}},
                    ._onError = [this](const NetError&) { reset(); },
                    ._noqueue = true});
    }

    void reset() {
        _chosen = 0;
        refresh();
    }

    // Derives the classes afresh from `_chosen` and the inventory, so it can run at any time. With
    // ability 3 chosen, 3 is marked selected and the others disabled; with no choice neither class
    // is set.
    void refresh() {
        for (const AlliancePrizeCaveAbilityDef* ability : AlliancePrizeCaveAbilityDef::GetAll()) {
            const std::string id = "apc_ability_" + std::to_string(ability->id());
            setClass(id, "selected", _chosen == ability->id());
            setClass(id, "disabled", _chosen != 0 && _chosen != ability->id());
            if (!APCUtils::IsItemAbility(ability->id()))
                continue;
            setClass(id, "apc_no_item", !affordable(*ability));
            // Only the first cost gives the number, so an ability with two cost items shows the
            // stock of one, while affordable() tests both.
            const CountMap costs = ability->use_costs();
            if (!costs.empty())
                setText("apc_ability_count_" + std::to_string(ability->id()),
                        "x" + comma_format(EmpireInventory::CountItem(costs.begin()->first)));
        }
        setLocalizedText("apc_choice", _chosen ? "apc_choice_made" : "apc_choose_ability");
    }

    // The ability picked for the round; 0 stands for none, so ability ids have to be non-zero.
    int _chosen = 0;
};

class APCPlayerStat final : public DocumentController {
    void onLoad() override {
        if (const Ref<Watcher> heroes = watcherParam(*this, "heroes"_k))
            own(heroes->addListener([this](const Watcher::Change&) { refresh(); }));
        // The tick also picks up an empire or a hero record that was not there when the document
        // loaded.
        every(1, [this] { refresh(); });
    }

    void refresh() {
        const Ref<Watcher> heroes = watcherParam(*this, "heroes"_k);
        const Ref<Empire> empire = Empire::current();
        if (!heroes || !empire)
            return;
        const std::string own = std::to_string(empire->user_id());
        const Ref<Watcher> hero = heroes->get(Key(own)).as<Watcher>();
        if (!hero)
            return;
        const double max = hero->get("hp_max"_k).number();
        // Health left is the maximum minus the damage, but not below 0: 800 with 200 taken gives
        // 600 and a bar of 75%, 800 with 900 taken gives 0.
        const double left = std::max(0.0, max - hero->get("damage_taken"_k).number());
        setText("apc_own_hp", comma_format(left) + " / " + comma_format(max));
        setProperty("apc_own_hp_fill", "width", std::to_string(max > 0 ? static_cast<int>(100 * left / max) : 0) + "%");
        showConditions(hero->get("condition_ids"_k).as<Watcher>());
    }

    /// The conditions that lie on the hero, each by its icon.
    void showConditions(const Ref<Watcher>& conditions) {
        // The icons are gathered first and set in one go, so ended conditions vanish and a null
        // `conditions` clears the row.
        Markup icons;
        if (conditions) {
            for (const auto& [id, on] : conditions->fields()) {
                // The condition's id is the key of the field. A key that is not a number is
                // skipped, as is an entry that is switched off or has no icon.
                const std::optional<double> number = Value(id).optionalNumber();
                const std::string icon = number ? APCUtils::GetConditionIcon(toInt(*number)) : std::string();
                if (on.truthy() && !icon.empty())
                    icons += markup("<img id='apc_own_condition_{}' class='apc_condition' src='{}'/>", id, icon);
            }
        }
        setMarkup("apc_own_conditions", icons);
    }
};

class APCGiftCollectPopup final : public DocumentController {
    void onLoad() override {
        onClick("ok", [this] { close(); });
        for (const auto& [uid, count] : param("rewards"_k).fields())
            append("apc_rewards", markup("<div class='row'><div class='grow'>{}</div><val>{}</val></div>",
                                         rewardName(uid), comma_format(count.number())));
        // Tied to the closing and not to the button, so the follow-up does not depend on how the
        // popup is closed.
        onClose([this] {
            if (const Value then = param("on_close"_k); then.isFunction())
                then();
        });
    }
};

class APCResultsPopup final : public DocumentController {
    void onLoad() override {
        onClick("ok", [this] { close(); });
        setLocalizedText("apc_result", param("cave_complete"_k).truthy() ? "apc_cave_cleared" : "apc_cave_expired");
        // Each hero of the cave with what the last level gave it.
        for (const Value& result : param("results"_k).items()) {
            // A hero without rewards still gets its row, with an empty second line.
            std::vector<std::string> rewards;
            for (const auto& [uid, count] : result["rewards"_k].fields())
                rewards.push_back(rewardName(uid) + " x" + comma_format(count.number()));
            append("apc_results", markup("<div class='row'><div class='grow'><val>{}</val></div> "
                                         "<div class='apc_small'><val>{}</val></div></div>",
                                         heroName(result), strings::join(rewards, ", ")));
        }
    }
};

} // namespace

// The two popups are registered under the names that AlliancePrizeCaveBattleReport holds, so a
// renamed popup document needs its change there and not here.
void AllianceCaveScreens::Register() {
    Documents::Register<AllianceCavePage>(kPage);
    Documents::Register<APCTopNavBar>("apc_top_nav_bar.rml");
    Documents::Register<APCMonsterBar>("apc_monster_bar.rml");
    Documents::Register<PlayersBar>("players_bar.rml");
    Documents::Register<APCCombatLog>("apc_combat_log.rml");
    Documents::Register<APCJoinBar>("apc_join_bar.rml");
    Documents::Register<APCSkillBar>("apc_skill_bar.rml");
    Documents::Register<APCPlayerStat>("apc_player_stat.rml");
    Documents::Register<APCGiftCollectPopup>(AlliancePrizeCaveBattleReport::kRewardsPopup);
    Documents::Register<APCResultsPopup>(AlliancePrizeCaveBattleReport::kResultsPopup);
}

} // namespace veldrane
