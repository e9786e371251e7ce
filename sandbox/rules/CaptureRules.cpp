#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <optional>

// Heroes taken in raids: a bot's raid may carry off a player's hero, or leave the raider's own hero in the player's
// prison. What a prison holds is released, rescued, executed or dies there on later turns. The prisons' holders hear of
// it by the hero events; the owners see it in their hero's status.

namespace veldrane::sandbox {
namespace {

constexpr int kPageSize = 30;
constexpr double kRepelledShare = 0.3;
constexpr double kReleaseChance = 0.4;
constexpr double kExecuteChance = 0.3;
constexpr double kRescueChance = 0.4;
constexpr double kSuicideChance = 0.15;
constexpr double kBountyPerLevel = 1000;
constexpr std::string_view kKillsNote = "graveyard_kills";
constexpr std::string_view kDeathsNote = "graveyard_deaths";

constexpr int kNormal = 0;
constexpr int kCaptured = 1;
constexpr int kDead = 2;
constexpr int kHeroReleasedReport = 46;

std::string empireName(const Player& player) {
    return player.record("empire", "1")["name"].text();
}

std::string prisonKey(const Player& owner, const Value& hero) {
    return kCityKey + "." + std::to_string(owner.id()) + ".1." + hero["id"].text();
}

/// What the hero events and the graveyard tell of a hero.
Value heroSummary(const Value& hero) {
    return {{"name", hero["name"]},
            {"gender", hero["gender"]},
            {"portrait_id", hero["portrait_id"].integer()},
            {"level", hero["level"].integer(1)}};
}

/// The first hero of the player with that status, or absent.
Value heroWithStatus(const Player& player, int status) {
    for (const auto& [key, hero] : player.records("hero").fields()) {
        if (hero["status"].integer() == status)
            return hero;
    }
    return {};
}

void addToGraveyard(Player& player, std::string_view note, Value entry) {
    Value list = player.notes()[Key(note)];
    Value updated = Value::list({entry});
    for (const Value& older : list.items())
        updated.push(older);
    player.notes().set(Key(note), updated);
}

void recordExecution(Player& captor, Player& owner, const Value& hero, double now, bool ultimate = false) {
    Value killed = heroSummary(hero);
    killed.set("time", now);
    killed.set("owner_name", empireName(owner));
    killed.set("death_record", 0);
    killed.set("is_ultimate_exe", ultimate);
    addToGraveyard(captor, kKillsNote, killed);

    Value died = heroSummary(hero);
    died.set("time", now);
    died.set("owner_name", empireName(captor));
    died.set("death_record", 1);
    died.set("is_ultimate_exe", ultimate);
    addToGraveyard(owner, kDeathsNote, died);
}

/// A hero that took its own life lies in its owner's graveyard under its owner's name: nobody executed it.
void recordSuicide(Player& owner, const Value& hero, double now) {
    Value died = heroSummary(hero);
    died.set("time", now);
    died.set("owner_name", empireName(owner));
    died.set("death_record", 0);
    died.set("is_ultimate_exe", false);
    addToGraveyard(owner, kDeathsNote, died);
}

/// A city's tile tells how many heroes its prison holds: every map that shows the captor's city hears that it changed.
void republishPrison(Call& call, Player& captor) {
    const Call at{.player = captor, .kingdom = call.kingdom, .content = call.content, .now = call.now};
    if (const std::optional<WorldLayout::Place> city = WorldLayout::cityPlace(at))
        publishTile(call.kingdom, *city, call.now);
}

void imprison(Call& call, Player& captor, Player& owner, const Value& hero) {
    const double now = call.now;
    owner.set("hero", hero["id"].text(),
              {{"status", kCaptured},
               {"captor_name", empireName(captor)},
               {"bounty", hero["level"].integer(1) * kBountyPerLevel},
               {"captured_time", now}});
    Value record = heroSummary(hero);
    record.set("owner", {{"name", empireName(owner)}});
    record.set("army_id", 0);
    captor.set("captured_hero", prisonKey(owner, hero), record);
    captor.pushEvent("EVENT_HERO_CAPTURED", heroSummary(hero));
    republishPrison(call, captor);
}

/// Ends a hero's stay in a prison: free again, or dead.
void leavePrison(Call& call, Player& captor, Player& owner, const Value& hero, int status) {
    const double now = call.now;
    captor.remove("captured_hero", prisonKey(owner, hero));
    Value fields{{"status", status}, {"captor_name", false}, {"bounty", false}};
    if (status == kDead)
        fields.set("dead_time", now);
    owner.set("hero", hero["id"].text(), fields);
    republishPrison(call, captor);
}

struct Held {
    Player* owner = nullptr;
    Value hero;
};

/// A hero that this player's prison holds, and its owner.
std::optional<Held> heldBy(Call& call, Player& captor) {
    for (const auto& [key, record] : captor.records("captured_hero").fields()) {
        const std::vector<std::string> parts = strings::split(key, ".");
        if (parts.size() != 4)
            continue;
        Player* owner = call.kingdom.player(Value(parts[1]).integer());
        if (!owner)
            continue;
        const Value hero = owner->record("hero", Key(parts[3]));
        if (hero["status"].integer() == kCaptured)
            return Held{owner, hero};
    }
    return std::nullopt;
}

std::vector<Player*> humans(Call& call) {
    std::vector<Player*> players;
    for (const int id : call.kingdom.clientIds())
        if (Player* player = call.kingdom.player(id))
            players.push_back(player);
    return players;
}

} // namespace

void captureWithArmy(Call& call, Player& captor, int armyId, Player& owner, int heroId) {
    const Value hero = owner.record("hero", std::to_string(heroId));
    if (!hero.isPresent() || hero["status"].integer() != kNormal)
        return;
    imprison(call, captor, owner, hero);
    captor.set("captured_hero", prisonKey(owner, hero), {{"army_id", armyId}});
}

namespace {

/// A player who holds this bot's hero, and the hero.
std::optional<Held> holderOfBotHero(Call& call, Player*& holder) {
    const Value hero = heroWithStatus(call.player, kCaptured);
    if (!hero)
        return std::nullopt;
    for (Player* player : humans(call)) {
        if (player->record("captured_hero", Key(prisonKey(call.player, hero))).isPresent()) {
            holder = player;
            return Held{&call.player, hero};
        }
    }
    return std::nullopt;
}

/// The owner of a hero that its captor lets go hears of it by mail: which hero, and who held it.
void fileReleaseReport(Call& call, const Player& captor, const Player& owner, const Value& hero) {
    const Value preview = {
        {"title", "heroreleasedreport_title"},     {"title_data", Value::map()},
        {"subject", "heroreleasedreport_subject"}, {"subject_data", {{"name", empireName(captor)}}},
        {"body", "heroreleasedreport_body"},       {"body_data", Value::map()},
    };
    fileReportOfType(call.kingdom, call.now, owner.id(), kHeroReleasedReport, preview,
                     {{"hero_id", hero["id"]},
                      {"hero_name", hero["name"]},
                      {"portrait_id", hero["portrait_id"]},
                      {"captor_name", empireName(captor)}});
}

/// A bot's turn at heroes: it deals with the hero it holds, or with its own hero in a player's prison, or else raids
/// a player for a hero.
void heroRaid(Call& call, Dice& dice) {
    if (!call.kingdom.settings().botsActOnPlayers)
        return;
    Player& bot = call.player;
    if (const Value dead = heroWithStatus(bot, kDead)) {
        bot.set("hero", dead["id"].text(), {{"status", kNormal}, {"dead_time", false}, {"executed_for_good", false}});
        return;
    }
    if (const std::optional<Held> held = heldBy(call, bot)) {
        if (const double roll = dice.number(); roll < kReleaseChance) {
            leavePrison(call, bot, *held->owner, held->hero, kNormal);
            bot.pushEvent("EVENT_HERO_RELEASED", heroSummary(held->hero));
            fileReleaseReport(call, bot, *held->owner, held->hero);
        } else if (roll < kReleaseChance + kExecuteChance) {
            leavePrison(call, bot, *held->owner, held->hero, kDead);
            recordExecution(bot, *held->owner, held->hero, call.now);
            bot.pushEvent("EVENT_HERO_EXECUTED", heroSummary(held->hero));
        }
        return;
    }
    Player* holder = nullptr;
    if (const std::optional<Held> own = holderOfBotHero(call, holder)) {
        if (const double roll = dice.number(); roll < kRescueChance) {
            Value payload = heroSummary(own->hero);
            const std::vector<int> ids = call.kingdom.playerIds();
            const int rescuer = ids[dice.integer(0, std::ssize(ids) - 1)];
            if (Player* other = call.kingdom.player(rescuer); other && other->isBot() && other->id() != bot.id())
                payload.set("rescuer", empireName(*other));
            leavePrison(call, *holder, bot, own->hero, kNormal);
            holder->pushEvent("EVENT_HERO_RELEASED", payload);
        } else if (roll < kRescueChance + kSuicideChance) {
            leavePrison(call, *holder, bot, own->hero, kDead);
            holder->pushEvent("EVENT_HERO_SUICIDE", heroSummary(own->hero));
        }
        return;
    }
    std::vector<Player*> players = humans(call);
    std::erase_if(players, [&](const Player* player) { return !botMayActOn(call, *player); });
    if (players.empty())
        return;
    Player& target = *players[dice.integer(0, std::ssize(players) - 1)];
    const Value raider = heroWithStatus(bot, kNormal);
    if (raider && dice.chance(kRepelledShare)) {
        imprison(call, target, bot, raider);
        return;
    }
    if (const Value taken = heroWithStatus(target, kNormal))
        imprison(call, bot, target, taken);
}

/// The graveyard of the player, or of the player whose empire bears `public_name`.
Value graveyardPage(Call& call, std::string_view note) {
    const Player* owner = &call.player;
    const std::string publicName = call.params["public_name"].text();
    if (!publicName.empty() && publicName != "0") {
        owner = nullptr;
        for (const int id : call.kingdom.playerIds()) {
            if (const Player* player = call.kingdom.player(id); player && empireName(*player) == publicName)
                owner = player;
        }
        require(owner != nullptr, "graveyard_error_player");
    }
    const int offset = std::max(0, call.integer("paging_offset", 0));
    Value page = Value::list();
    int index = 0;
    for (const Value& entry : owner->notes()[Key(note)].items()) {
        if (index++ < offset || static_cast<int>(page.size()) >= kPageSize)
            continue;
        Value shown{{"portrait_id", entry["portrait_id"]},
                    {"gender", entry["gender"]},
                    {"name", entry["name"]},
                    {"level", entry["level"]},
                    {"owner_name", entry["owner_name"]},
                    {"owner_is_king", 0},
                    {"alliance_rank", 0},
                    {"vip_level", 0},
                    {"is_ultimate_exe", entry["is_ultimate_exe"].truthy()},
                    {"death_record", entry["death_record"]},
                    {"seconds", std::max(0.0, call.now - entry["time"].number())}};
        page.push(shown);
    }
    return page;
}

/// Brings a dead hero back while the window lasts, with an item of the kind.
Value resurrect(Call& call) {
    const Value hero = heroWithStatus(call.player, kDead);
    require(hero.isPresent(), "herocontroller_hero_not_dead");
    const Value timeout = call.content.sheet("HeroSheetConstants")["RESURRECTION_TIMEOUT"];
    if (timeout.isPresent())
        require(hero["dead_time"].number() + timeout.number() >= call.now, "herocontroller_dead_for_good");
    require(!hero["executed_for_good"].truthy(), "herocontroller_dead_for_good");
    consumeItems(call, {"Resurrection"});
    call.player.set("hero", hero["id"].text(), {{"status", kNormal}, {"dead_time", false}});
    return {};
}

/// Puts to death at once the hero of another player that this player's prison holds, named by its owner's `user_id`
/// and its id (`city_id`); the ultimate kind leaves it past any resurrection.
Value executeHeld(Call& call, std::string_view type, bool ultimate) {
    Player* owner = call.params["user_id"].isPresent() ? call.kingdom.player(call.integer("user_id")) : nullptr;
    require(owner != nullptr && owner->id() != call.player.id(), "capturedhero_hero_not_found");
    const Value hero = owner->record("hero", Key(call.params["city_id"].text()));
    require(hero["status"].integer() == kCaptured &&
                call.player.record("captured_hero", Key(prisonKey(*owner, hero))).isPresent(),
            "capturedhero_hero_not_found");
    consumeItems(call, {type});
    leavePrison(call, call.player, *owner, hero, kDead);
    if (ultimate)
        owner->set("hero", hero["id"].text(), {{"executed_for_good", true}});
    recordExecution(call.player, *owner, hero, call.now, ultimate);
    owner->pushEvent("EVENT_HERO_EXECUTED", heroSummary(hero));
    return {};
}

/// A captured hero takes the poison that the player sends it, where the city's rules let it: it dies in its prison,
/// and the player who held it hears of it.
Value takePoison(Call& call) {
    const Value hero = heroWithStatus(call.player, kCaptured);
    require(hero.isPresent(), "herocontroller_hero_is_not_captured");
    require(hero["hemlock_cooldown"].number() <= call.now, "hemlock_cooldown_in_effect");
    require(bonusValue(call, "unlock_executable") > 0, "capturedhero_hero_cannot_be_executed");
    Player* captor = nullptr;
    for (const int id : call.kingdom.playerIds()) {
        Player* player = call.kingdom.player(id);
        if (player && player->record("captured_hero", Key(prisonKey(call.player, hero))).isPresent())
            captor = player;
    }
    require(captor != nullptr, "herocontroller_hero_is_not_captured");
    consumeItems(call, {"Suicide"});
    leavePrison(call, *captor, call.player, hero, kDead);
    recordSuicide(call.player, hero, call.now);
    captor->pushEvent("EVENT_HERO_SUICIDE", heroSummary(hero));
    return {};
}

} // namespace

void releaseCaptives(Call& call) {
    std::vector<Held> held;
    for (const auto& [key, record] : call.player.records("captured_hero").fields()) {
        const std::vector<std::string> parts = strings::split(key, ".");
        Player* owner = parts.size() == 4 ? call.kingdom.player(Value(parts[1]).integer()) : nullptr;
        if (owner)
            held.push_back({owner, owner->record("hero", Key(parts[3]))});
    }
    for (const Held& captive : held) {
        leavePrison(call, call.player, *captive.owner, captive.hero, kNormal);
        call.player.pushEvent("EVENT_HERO_RELEASED", heroSummary(captive.hero));
    }
}

void addCaptureRules(Rules& rules) {
    rules.actions["city/get_hero_kills"] = [](Call& call) { return graveyardPage(call, kKillsNote); };
    rules.actions["city/get_hero_deaths"] = [](Call& call) { return graveyardPage(call, kDeathsNote); };
    rules.actions["inventory/use_resurrect"] = resurrect;
    rules.actions["inventory/use_suicide"] = takePoison;
    rules.actions["inventory/use_instant_exe"] = [](Call& call) { return executeHeld(call, "InstantExe", false); };
    rules.actions["inventory/use_ultimate_exe"] = [](Call& call) { return executeHeld(call, "UltimateExe", true); };
    rules.botMoves.push_back({"hero_raid", 0.5, heroRaid});
}

} // namespace veldrane::sandbox
