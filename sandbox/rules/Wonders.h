#pragma once

#include "sandbox/rules/Marches.h"

#include <vector>

/// The wonders of the provinces with land: a guard holds each, a rally of an alliance that beats it takes the wonder,
/// and the rally's leader rules the province as its king until another alliance takes it. The war rules hand a rally
/// on a wonder over to these.
namespace veldrane::sandbox::Wonders {

bool isWonder(const Value& tile);
/// Refuses a rally on the wonder where the client offers none: without an alliance, on the wonder that the player's
/// alliance holds, and while the wonder is shielded after its last change of hands.
void requireRallyTarget(Call& call, const Value& tile);
/// The defending side of a war on the wonder: its place, its name and the alliance and king that hold it.
Value defenderSide(Call& call, const WorldLayout::Place& place);
/// The alliance that holds the wonder at that place; 0 for none.
int holderOf(Kingdom& kingdom, const WorldLayout::Place& place);
/// Whether the call's player's alliance holds the wonder at that place, which its rallies spare.
bool heldByOwnAlliance(Call& call, const WorldLayout::Place& place);
/// A rally's battle at the wonder against its guard, led by the hero of its leader (0 for none), with a report for the
/// leader and the other members.
Battle fightForWonder(Call& call, const Value& troops, const WorldLayout::Place& place, const std::vector<int>& allies,
                      int hero);
/// The call's player, whose rally has beaten the guard, takes the wonder for its alliance and is crowned: the king
/// before loses the title, both alliances hear that the wonder changed hands, and the map shows the new holder,
/// shielded for a while. The caller tells the map of the wonder's tile.
void crown(Call& call, const WorldLayout::Place& place);
/// The wonders that the alliance holds, as its record lists them: each with its province and the end of its shield.
Value ownedBy(Call& call, int allianceId);
/// The id of the wonder's name in the wonder names sheet, by the province that it stands in; 0 for a province that the
/// realm does not know.
int nameIdOf(int provinceId);
/// Whether the province's ruler won the wonder in battle, and so keeps it until it is taken again.
bool wonByRally(const Value& ruler);

} // namespace veldrane::sandbox::Wonders
