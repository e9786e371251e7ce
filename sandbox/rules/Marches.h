#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/WorldLayout.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::sandbox {

/// Whole seconds for a march of that type and those troops (unit id to count), by the client's own rule: the
/// distance in tiles, the slowest unit's speed with the player's march bonuses, and the slow-down inside the wonder
/// area of the province it starts in.
double marchSeconds(Call& call, const WorldLayout::Place& from, const WorldLayout::Place& to, const std::string& type,
                    const Value& troops);
/// The same for a march that sets out for that place, which the place's march debuffs slow, as the client shows them
/// before it is sent.
double advanceSeconds(Call& call, const WorldLayout::Place& from, const WorldLayout::Place& to, const std::string& type,
                      const Value& troops);

/// The key of a march in the shared list and on the map: user, empire, city and army id.
std::string marchKey(int userId, int armyId);

/// How the march rules move a march on: at the end of its leg; or not at all, where its war moves it, with a timed leg
/// (`HeldByWar`) or without one (`Waiting`, a rally's march that forms or stands at the rally point).
enum class Leg { Due, HeldByWar, Waiting };

/// A new march of the call's player from the origin to the target, advancing from now, not yet saved.
Value newMarch(Call& call, const std::string& type, const WorldLayout::Place& origin, const WorldLayout::Place& target,
               const Value& troops, int hero);
/// Writes the march to its owner's army record and to the shared list, and tells the sessions that watch either end.
void saveMarch(Kingdom& kingdom, Player& owner, const Value& march, double now, Leg leg = Leg::Due);
/// A march that sets out at a player's tile, or moves on from it, has that player's watchtower look again at its next
/// turn, however soon, so that its warning neither waits for the tower's round nor outlasts the march.
void wakeWatchtower(Kingdom& kingdom, const Value& march);
/// Tells the owner's formation that the march is out.
void tellMarchSent(Player& owner, const Value& march);
/// The way home from the destination for the call's player's march, starting at `leaves` (after a battle, a little
/// later than now).
void turnHome(Call& call, Value march, std::optional<double> leaves = {});
/// Home again: the troops join the city, and the march and its units are gone.
void endMarch(Kingdom& kingdom, Player& owner, const Value& march);

/// The units of the call's troops (unit id or uid to count) that the city has idle, by unit id, taken from the city;
/// refuses more than it has.
Value takeTroops(Call& call, const Value& wanted);
double troopCount(const Value& troops);
/// Whether the player's traps may leave the wall with a march, as the kingdom's feature for it allows.
bool trapsMarch(Call& call);
/// That share of each kind of the player's idle troops that may march, rounded down.
Value shareOfTroops(Call& call, double share);
/// Half of each kind of the player's idle troops that may march, rounded down, as a bot sends them out.
Value halfOfTroops(Call& call);
/// Refuses a march to a player whose marches are all out.
void requireMarchSlot(const Player& player);
/// The hero's energy now: it fills by the hour up to the cap, and what lies above the cap stays.
double heroEnergy(const Call& call, const Value& hero);
/// The energy up to which a hero fills.
double heroEnergyCap(const Call& call, const Value& hero);
/// Gives the hero the bonuses of its energy's cap and rate, as every hero has from the start.
void giveHeroEnergy(Call& call, int heroId);
/// What one of the hero's blows at that world object costs: the object's energy cost less the player's
/// `hero_energy_cost_reduction`, rounded down, as the client weighs the hero's energy before it sends the attack.
double heroAttackCost(const Call& call, const Value& object);
/// The player's hero, when the march asks for it (`use_hero`) and it is free: at home, not captured, dead or marching.
int heroFor(Call& call);
/// The player's hero, refused unless it is free.
Value requireFreeHero(Call& call);

/// A rally member's march has reached the rally point: it waits there for the rally, or, with the rally gone or
/// away, turns home. The alliance war rules keep the rally.
void reachRallyPoint(Call& call, Player& owner, const Value& march);
/// A rally member's march on its way to the rally point arrives sooner: its place in the rally says so to the
/// alliance.
void retimeRallySlot(Call& call, const Player& owner, const Value& march);

/// How many troops the player's city takes as reinforcements: none without an embassy.
double roomForReinforcements(const Call& call, int userId);
/// The troops that reinforce the city at that place: those that stand there and, with `underWay`, those on their way.
double reinforcementsAt(Kingdom& kingdom, const WorldLayout::Place& place, bool underWay);
/// The allies' troops that stand in the call's player's city.
double reinforcementsInCity(Call& call);
/// Turns every ally's reinforcement that stands in the call's player's city back home; gives how many went.
int sendReinforcementsHome(Call& call);

/// Takes that much health off the creature or camp at that place; one left without any lies down after its defence
/// has played, and is gone a while later.
void strikeFoe(Call& call, const WorldLayout::Place& place, double damage);

/// How long the battle plays on the map before the attackers turn home.
inline constexpr double kBattleSeconds = 3;

struct Battle {
    /// "total_victory", "victory", "draw", "loss" or "total_loss", for the attacker.
    std::string outcome;
    /// Unit id to count of the attackers left.
    Value survivors;
    /// Currency uid to amount taken, which the attackers carry home.
    Value loot;
    /// Unit id to count of the attackers fallen, whom the march carries home to the hospital.
    Value fallen = Value::map();
};
/// The attack of the call's player's march on the city at that place: power against power, losses on both sides,
/// loot for a win, and a report in the reports mailbox of both players. The defender's city shows the outcome in its
/// state word from then on; a march marked `war` (a rally's) fought in an alliance war.
/// The other members of a rally (`allies`) get the attacker's copy of the report.
Battle fightCity(Call& call, const Value& march, const WorldLayout::Place& place, const std::vector<int>& allies = {});
/// What the scouts see of the city at that place, as a report in their owner's reports mailbox; the city's owner sees
/// them arrive.
void scoutCity(Call& call, const Value& march, const WorldLayout::Place& place);

/// The bonuses by which troops strike and hold in every battle.
inline constexpr std::string_view kAttackBonus = "troop_attack";
inline constexpr std::string_view kDefenceBonus = "troop_defense";
/// What troops bring to a battle: their power, raised by their owner's bonus of that kind, by the hero who leads them
/// (0 for none) and by `extra`, a share that the battle itself gives them.
double strengthOf(const Call& owner, const Value& troops, std::string_view bonus, int heroId, double extra = 0);
/// The blows that an army and the hero who leads it (0 for none) deal a creature or a computer-held camp: the hero's
/// own and each troop's, raised by the owner's attack and the hero's.
double armyBlows(const Call& owner, const Value& troops, int heroId, double heroBlows = 0);

/// Two armies meet, strength against strength, as at a city: how it ended for the attackers, each side's strength,
/// and the share of each side's troops that falls.
struct Clash {
    std::string outcome;
    double attack = 0;
    double defence = 0;
    double attackerShare = 0;
    double defenderShare = 0;
};
Clash clashOf(double attack, double defence);
/// A battle of an army against whatever holds a tile (a camp, gatherers, a ruin's guards, a wonder's): who holds
/// it, what each side brings, and the other members of the attacker's rally.
struct TileFight {
    int defenderId = 0;
    WorldLayout::Place place;
    /// What stood on the tile, as the report names it: "encamped", "resource", "wonder" and so on.
    std::string targetType;
    Value attackers;
    Value defenders;
    std::vector<int> allies = {};
    /// The hero who leads the attackers, 0 for none.
    int attackerHero = 0;
    /// What the defenders bring, where their owners' bonuses raise it above their troops' power.
    std::optional<double> defence = {};
    /// The hero who leads the holder's troops, as the report names it; 0 for none.
    int defenderHero = 0;
};
/// How it went: power against power, and what each side lost.
struct TileBattle {
    Clash clash;
    bool won = false;
    Value attackersLost;
    Value defendersLost;
};
TileBattle battleOnTile(Call& call, const TileFight& fight);
/// Files the report of that battle for both sides and the rally's other members, and counts it in their profiles.
void reportTileBattle(Call& call, const TileFight& fight, const TileBattle& battle);
/// The troops that fall at that share: of each kind, rounded down.
Value lossesAt(const Value& troops, double share);
/// What is left of the troops after the losses.
Value troopsLeft(const Value& troops, const Value& lost);
/// One side's troops as a battle report shows them: what each unit sent, lost and brought through.
Value reportSide(const Value& troops, const Value& lost);
/// The blows of an army's troops and its hero on the creature or the computer-held city at that place.
void strikeWithArmy(Call& call, const WorldLayout::Place& place, const Value& troops, int heroId);

} // namespace veldrane::sandbox
