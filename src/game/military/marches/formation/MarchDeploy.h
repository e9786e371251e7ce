#pragma once

#include "base/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Hero;
class Watcher;
class WorldController;
class WorldMapTileData;

namespace rml {
class Document;
class Element;
} // namespace rml

/// The tab bar of the formation document and its deployment strip: a scrollable preview of what the march carries,
/// the hero first, then beasts, then troops, traps and monsters, in columns of two. It serves one formation document
/// at a time; outside a formation it holds no strip.
namespace MarchDeploy {

/// Whether the strip reserves its first column for the hero.
using HeroUsage = std::function<bool()>;
/// The observable allocation record of a unit, which the document's controls change.
using AllocationLookup = std::function<Value(int unitId)>;
struct TroopTab {
    double order = 0;
    std::string text;
};

/// The march options, bound into the document as `march_state`; one record for the whole run of the program.
Ref<Watcher> MarchState();

void OnLoad(const Ref<rml::Document>& document, HeroUsage heroUsage, AllocationLookup allocations,
            const std::vector<TroopTab>& troopTabs, const Value& unitLists, std::string_view marchType,
            bool heroEnabled, const std::string& formationType, std::optional<int> overlay);
/// The tab texts in their order, from the last OnLoad.
std::vector<std::string> Tabs();
void Initialize(const WorldMapTileData& tile, WorldController* controller);
void Finalize();
void SetUnselectedMonsterDisabled(bool disabled);

std::optional<bool> HasTroop(int unitId);
/// Absent without a strip.
std::optional<int> ScrollCount();
/// The strip's cells, each with `template_id` and `data`.
std::vector<Value> Cells();

void AddHero(const Ref<Hero>& hero);
void RemoveHeroes();
void AddMonster(const std::string& monsterKey);
void RemoveMonster(const std::string& monsterKey);
void AddTroop(int unitId);
void RemoveTroop(int unitId);

void UpdateTroopOverlay(int n, double value);
void UpdateBeastOverlay(bool selected);
void OnUpdateHero();

/// Where cell n stands, in pixels from the strip's left, and whether it is in the top row.
struct CellPlace {
    double left = 0;
    double right = 0;
    bool top = true;
};
CellPlace PlaceOf(int n, bool heroColumn, double heroWidth, const std::vector<CellPlace>& before);

} // namespace MarchDeploy

} // namespace veldrane
