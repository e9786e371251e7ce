#pragma once

#include "base/Value.h"

#include <optional>

namespace veldrane {

class Hero;

namespace HeroPages {

/// The page of one of the player's heroes (by default the current one): its equipment, or its profile while it is
/// captured or dead. Nothing for a hero the player does not own.
void loadHeroPage(std::optional<int> id = {}, const Value& params = {});
/// The page of any player's hero.
void ShowHeroPage(double userId, double empireId, int heroId);
inline void show_hero(double userId, double empireId, int heroId) {
    ShowHeroPage(userId, empireId, heroId);
}
/// Asks the server to repair the player's hero records when more than one is active, the current one is not, or
/// another one is not free.
void check_for_inactive_hero_bad_statuses();
/// Shows why an enemy hero cannot be renamed yet; false when it can.
bool CheckLockedRename(double lockEnd, const Value& useTarget, std::function<void()> callback);

} // namespace HeroPages

} // namespace veldrane
