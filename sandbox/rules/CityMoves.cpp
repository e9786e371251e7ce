/*
 * Keeps a short, numbered log of moves per city in the kingdom's records. `note` appends a move
 * and drops the oldest beyond the limit, while `latest` and `after` let a reader remember a number
 * and later fetch only what came after it. All three rely on `records` giving the moves in key
 * order.
 */
#include "sandbox/rules/CityMoves.h"

#include "sandbox/rules/CityRules.h"

#include <fmt/core.h>

namespace veldrane::sandbox::CityMoves {

namespace {

using WorldLayout::Place;

constexpr std::string_view kMoves = "city_move";

// The closing dot keeps city 1 from matching the keys of city 12.
std::string prefixOf(int userId, int cityId) {
    return fmt::format("{}.{}.", userId, cityId);
}

Value placeValue(const Place& place) {
    return {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
}

Place placeOf(const Value& value) {
    return {value["province_id"].integer(), value["chunk_id"].integer(), value["tile_id"].integer()};
}

} // namespace

void note(Call& call, const Place& from, const Place& to) {
    const int cityId = Value(kCityKey).integer();
    const std::string prefix = prefixOf(call.player.id(), cityId);
    // Read before the new move is stored, so `kept` holds only earlier moves and the numbering
    // goes on from the last of them, even after older ones were dropped.
    const std::vector<Value> kept = call.kingdom.records(kMoves, prefix);
    // Keys carry a running number, padded so that the key order is the order of the moves.
    const std::int64_t number = kept.empty() ? 1 : kept.back()["number"].integer() + 1;
    call.kingdom.set(kMoves, prefix + fmt::format("{:010}", number),
                     {{"number", number},
                      {"user_id", call.player.id()},
                      {"city_id", cityId},
                      {"time", call.now},
                      {"from", placeValue(from)},
                      {"to", placeValue(to)}});
    // The 1 counts the move just stored: with 32 earlier moves, index 0 gives 32 < 33 and the
    // oldest goes, while with 31 nothing does.
    for (std::size_t index = 0; index + kKeptMoves < kept.size() + 1; ++index)
        call.kingdom.remove(kMoves, prefix + fmt::format("{:010}", kept[index]["number"].integer()));
}

std::int64_t latest(Kingdom& kingdom, int userId, int cityId) {
    const std::vector<Value> kept = kingdom.records(kMoves, prefixOf(userId, cityId));
    return kept.empty() ? 0 : kept.back()["number"].integer();
}

std::vector<Move> after(Kingdom& kingdom, int userId, int cityId, std::int64_t number) {
    std::vector<Move> moves;
    for (const Value& move : kingdom.records(kMoves, prefixOf(userId, cityId)))
        if (move["number"].integer() > number)
            moves.push_back(
                {move["number"].integer(), move["time"].number(), placeOf(move["from"]), placeOf(move["to"])});
    return moves;
}

} // namespace veldrane::sandbox::CityMoves
