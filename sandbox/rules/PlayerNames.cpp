/*
 * Keeps a two-way index in the kingdom's shared records: from a normalised name to its player, and
 * from the player back to that name. Look-ups and claims build the index on first need and compare
 * names only in normalised form. Asking whether a name is free reserves nothing; only a claim
 * writes it.
 */
#include "sandbox/rules/PlayerNames.h"

#include "sandbox/game/Player.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace veldrane::sandbox::PlayerNames {
namespace {

constexpr Key kNames = "player_name"_k;
/// Which name each player is entered under, so that a new one frees the old.
constexpr Key kHeld = "player_name_of"_k;

// " Ann Lee " becomes "ann lee": only the ends are trimmed, and inner spaces count. The casts to
// unsigned char matter because the character functions are undefined for negative values.
std::string keyOf(std::string_view name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())))
        name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.remove_suffix(1);
    std::string key(name);
    std::ranges::transform(key, key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// Overwrites both records without a check, so callers first make sure that no other player holds
// the key.
void enter(Kingdom& kingdom, int userId, const std::string& key) {
    kingdom.set(kNames, Key(key), {{"user_id", userId}});
    kingdom.set(kHeld, Key(std::to_string(userId)), {{"key", key}});
}

/// A kingdom kept from before the index, or remade, has its players' names entered once, the first holder of a
/// name keeping it.
void ensureIndex(Kingdom& kingdom) {
    if (kingdom.record("player_name_index", "built"))
        return;
    kingdom.set("player_name_index", "built", {{"built", true}});
    for (const int userId : kingdom.playerIds()) {
        Player* player = kingdom.player(userId);
        const std::string key = player ? keyOf(player->record("empire", "1")["name"].text()) : std::string();
        // A later player with the same name gets neither record, so its next claim finds no
        // previous name and leaves the first holder's entry alone.
        if (!key.empty() && !kingdom.record(kNames, Key(key)))
            enter(kingdom, userId, key);
    }
}

} // namespace

int find(Kingdom& kingdom, std::string_view name) {
    const std::string key = keyOf(name);
    if (key.empty())
        return 0;
    ensureIndex(kingdom);
    return kingdom.record(kNames, Key(key))["user_id"].integer();
}

bool isFree(Kingdom& kingdom, std::string_view name, int userId) {
    const int holder = find(kingdom, name);
    // The player's own name counts as free, which lets it change only the case of its letters.
    return (holder == 0 || holder == userId) && keyOf(name) != keyOf(kKingdomSender);
}

std::string freeName(Kingdom& kingdom, std::string_view name, int userId) {
    const std::string base(name);
    std::string candidate = base;
    // If others hold "Ann" and "Ann 2", the result is "Ann 3". Numbers are added to the base each
    // time, never to the last candidate.
    for (int number = 2;; ++number) {
        if (isFree(kingdom, candidate, userId))
            return candidate;
        candidate = base + " " + std::to_string(number);
    }
}

void claim(Kingdom& kingdom, int userId, const std::string& name) {
    ensureIndex(kingdom);
    const std::string key = keyOf(name);
    const int holder = kingdom.record(kNames, Key(key))["user_id"].integer();
    if (key.empty() || (holder != 0 && holder != userId))
        throw std::logic_error("the name " + name + " is not free");
    // Read before enter overwrites it, or the old name could no longer be found and freed.
    const std::string previous = kingdom.record(kHeld, Key(std::to_string(userId)))["key"].text();
    if (!previous.empty() && previous != key)
        kingdom.remove(kNames, Key(previous));
    enter(kingdom, userId, key);
}

} // namespace veldrane::sandbox::PlayerNames
