#pragma once

#include "sandbox/rules/Marches.h"

#include <string>
#include <vector>

/// Marches to the ruins of the map: attacks that take them, scouts that look them over, troops that stand guard with
/// their holder, and the rallies of an alliance on them. The march and war rules hand a ruin's marches over to these.
namespace veldrane::sandbox::RuinMarches {

bool isRuin(const Value& tile);
/// Whether the call's `province_id`, `chunk_id` and `tile_id` name a ruin.
bool targetsRuin(Call& call);
/// Refuses an attack, a scout or a rally ("attack", "scout", "war") on the ruin where the client offers none: the
/// player's own ruin or an ally's, one in another province, one that its state shuts, an attack on one not yet
/// raised, on a capital without an alliance or without a rally on a ruin that takes only rallies, and a rally without
/// an alliance or on one that takes none.
void requireTarget(Call& call, const Value& tile, const std::string& type);
/// Whether the ruin is held by the call's player or by an ally, whom an attack or a rally that reaches it spares: it
/// turns home without a fight, though the ruin was a foe's when it set out.
bool sparesHolder(Call& call, const Value& tile);
/// Sends an attack or a scout of the call's player from its city to the ruin at the target.
Value send(Call& call, const std::string& type, const WorldLayout::Place& origin, const WorldLayout::Place& target);
/// Troops of the call's player that go to stand guard at the ruin that the call names: its own, or an ally's that
/// takes allies.
Value reinforce(Call& call);
/// Moves on a march that goes to a ruin or stands guard at one; false for any other march, which the march rules move
/// on.
bool settle(Call& call, Player& owner, const Value& march);
/// A rally's battle at the ruin, led by the hero of its leader (0 for none), against its guards or its sentries. When
/// the rally wins, the guards that are left go home and the ruin stands empty, for the leader's march to hold
/// (`holdWith`).
Battle fightForRuin(Call& call, const Value& troops, const WorldLayout::Place& place, const std::vector<int>& allies,
                    int hero);
/// The march, a rally's among them, takes the ruin for its owner and stays there to hold it.
void holdWith(Call& call, Player& owner, Value march, const WorldLayout::Place& place);
/// Before the march goes home from the ruin that it holds: the ruin stands empty, and the troops that guarded it with
/// the holder go home too. Nothing for any other march.
void leave(Call& call, const Value& march);
/// Every guard of the ruin goes home, but the march of that key, and the ruin stands empty. The map hears of it unless
/// the caller changes the tile further and tells the map itself.
void release(Call& call, const WorldLayout::Place& place, const std::string& except = {}, bool tell = true);
/// The ruin's new holder has it contested for its level's contest period; then it is protected from attacks, scouts
/// and rallies for its protection period, then contested again, while it is held. A ruin left empty is idle.
void contest(Call& call, const WorldLayout::Place& place);
/// Moves held ruins on from the contest or protection that has ended, once a kingdom tick.
void moveOnPeriods(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now);
/// The armies that stand at the ruin, the holder's first, for its holder and the holder's allies to see; refuses
/// anyone else.
Value standingAt(Call& call, const Value& tile);
/// How many more troops the ruin takes as guards from the call's player: room at its own ruin or at an ally's that
/// takes allies, none at any other.
double guardRoom(Call& call, const Value& tile);

} // namespace veldrane::sandbox::RuinMarches
