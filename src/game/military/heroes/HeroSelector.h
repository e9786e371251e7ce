#pragma once

#include "base/Ref.h"
#include "base/Value.h"
#include "framework/core/Promise.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldrane {

class CustomHeroDefinition;
class Hero;
class StaticData;
class ViewModel;

namespace rml {
class Document;
}

/// The page on which the player picks heroes for the slots of an action, and what feeds it: the rows of the heroes,
/// their default order for an action and a slot, and the heroes the player used last in each slot.
namespace HeroSelector {

/// One hero kind as the selection lists it.
struct HeroRow {
    int id = 0;
    std::optional<std::string> image;
    std::optional<std::string> slanted_image;
    std::string name;
    std::string uid;
    std::optional<std::string> showcase_prefab;
    /// No hero of this kind: none of the player's, or none in the override data.
    bool is_locked = true;
    const StaticData* rarity = nullptr;
    /// Set only in rows made from the override data.
    Ref<Hero> override_hero;

    Value toValue() const;
};

/// Always fulfilled, with `hero_id` (false when none) and `hero_ids`.
Promise<Value> Open(const Value& params);
/// While heroes have slots: the hero page of one hero, by default any of the player's, opens the selection on that
/// hero alone; captured and dead heroes keep their profiles.
void LoadHeroPage(std::optional<int> heroId, const Value& params = {});
/// While heroes have slots: the selection in view mode, on another player's heroes when their owner is given as user
/// and empire id.
void ShowHeroPage(std::optional<std::pair<double, double>> otherPlayer);

std::vector<HeroRow> GetAllHeroData();
std::optional<HeroRow> GetHeroData(int heroId);
/// By definition id: the override record, or else the player's hero of that kind.
Ref<Hero> GetHeroById(int heroId);
Ref<Hero> GetSyncedHeroDataFromId(int id);
HeroRow GetHeroDataFromDefinition(const CustomHeroDefinition& definition, int level);

/// Binds the boost button view into an element of another page; nothing while heroes have no slots.
Ref<ViewModel> BindBoostButton(rml::Document& document, std::string_view elementId,
                               std::function<void(const Value&)> heroSelectHandler = {},
                               std::string_view boostView = "boost_upgrade_button");
/// Fulfilled when the action may go on without (more) heroes, rejected when the player chose to pick one.
AnyPromise ConfirmNoHero(const std::map<int, Ref<Hero>>& slottedHeroes, std::optional<std::string> slotType = {},
                         Ref<ViewModel> boostUpgradeButton = {});

/// Picks from these heroes, by id as text, in place of the player's own; an empty table goes back to them.
void overrideHeroDataSource(const std::map<std::string, Ref<Hero>>& heroes);

/// Slot id as text to hero ids, the most recent first.
using UsedHeroes = std::map<std::string, std::vector<int>>;
void ClearUsedHeroesCache();
UsedHeroes GetUsedHeroesCache();
/// Slot id to hero id.
UsedHeroes SaveUsedHeroesCache(const std::map<int, int>& slottedHeroes);

/// By action score, then by the heroes used last in the slot.
std::vector<HeroRow>& DefaultSort(std::vector<HeroRow>& heroes, std::optional<std::string> heroActionUid = {},
                                  std::optional<int> slotId = {});

} // namespace HeroSelector

} // namespace veldrane
