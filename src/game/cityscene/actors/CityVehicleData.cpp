/*
 * Holds two fixed tables and the lookups over them: one maps a kind's name to its paths, speed,
 * size and depth, the other maps a city state to a male and a female model. Both lookups hand out
 * addresses inside the tables, so callers own nothing and the results stay valid for the whole
 * run. They differ on a miss: GetKind gives null, while GetHumanModel falls back to a row of its
 * table.
 */
#include "game/cityscene/actors/CityVehicleData.h"

#include "game/cityscene/CityState.h"

#include <algorithm>

namespace veldrane::CityVehicleData {

namespace {

// VehicleKind keeps only a span over such an array, so the arrays need static storage that
// outlasts the kinds.
constexpr std::string_view kHumanPaths[] = {"Soldier1", "Soldier2", "Soldier3"};
constexpr std::string_view kSoldierPaths[] = {"Soldier1", "Soldier2"};
constexpr std::string_view kAirPaths[] = {"f22"};
constexpr std::string_view kAttackPaths[] = {"attackPath"};

struct NamedKind {
    // The lookup key, matched exactly. It can differ from kind.Name: "Normal_Attacker" finds the
    // row whose Name is "Attacker".
    std::string_view name;
    // Fields that a row leaves out keep VehicleKind's defaults. The mesh scale follows from three
    // of them: Human gets 0.2 * 17.5 / 32 and Soldier 0.2 * 70 / 128, both 0.109375, so changing
    // Dimm or SpriteSize in one row alone makes the two differ in size.
    VehicleKind kind;
};

// clang-format off
constexpr NamedKind VEHICLE_DATA[] = {
    {"Human", {.Name = "human", .Paths = kHumanPaths, .Speed = 12,
               .Dimm = {32, 64}, .SpriteSize = {17.5, 35}, .OrthoScale = 0.2}},
    {"Soldier", {.Name = "soldier", .Paths = kSoldierPaths, .Speed = 12, .SpriteSize = {70, 70}, .OrthoScale = 0.2}},
    {"Chopper", {.Name = "Chopper", .model = {"helicopter_01.qddm", "helicopter_01_fly.qdsk"},
                 .Paths = kAirPaths, .StartingNode = 0, .StartingProgress = 0, .Speed = 70,
                 .Dimm = {256, 256}, .SpriteSize = {160, 160}, .OrthoScale = 12.8, .Depth = 150,
                 .ShadowOffset = Vector2f(15, -60)}},
    {"Normal_Attacker", {.Name = "Attacker", .model = {"leopard.qddm", "leopard_attack.qdsk"},
                         .Paths = kAttackPaths, .StartingNode = 0, .StartingProgress = 0, .Speed = 100}},
    {"War_Attacker", {.Name = "War_Attacker", .model = {"devastator_t05.qddm", "devastator_attack.qdsk"},
                      .Paths = kAttackPaths, .StartingNode = 0, .StartingProgress = 0, .Speed = 100}},
    {"Scout", {.Name = "Scout", .model = {"4_bladed_drone.qddm", "4_bladed_drone_walk.qdsk"},
               .Paths = kAttackPaths, .StartingNode = 0, .StartingProgress = 0, .Speed = 120,
               .Depth = 150, .Loop = false, .UpdateDirectionCount = 3, .ShadowOffset = Vector2f(5, -20)}},
};
// clang-format on

struct HumanModels {
    std::string_view state;
    VehicleModel male, female;
};

// The default state must stay first, because GetHumanModel uses row 0 for a state it does not
// find.
constexpr HumanModels ANIMATION_DATA[] = {
    {CityState::kDefaultStateStr,
     {"civilian_male_01.cqddm", "civilian_male_01_walk.cqdsk"},
     {"civilian_female_01.cqddm", "civilian_female_01_walk.cqdsk"}},
    {CityState::kBattleStateStr,
     {"soldier_male_rocket_fire.cqddm", "soldier_male_rocket_fire.cqdsk"},
     {"soldier_female_machinegun_fire.cqddm", "soldier_female_machinegun_fire.cqdsk"}},
    {CityState::kVictoryStateStr,
     {"soldier_male_rocket_cheer.cqddm", "soldier_male_rocket_cheer.cqdsk"},
     {"soldier_female_machinegun_cheer.cqddm", "soldier_female_machinegun_cheer.cqdsk"}},
    {CityState::kRazedStateStr,
     {"soldier_male_rocket_dead.cqddm", "soldier_male_rocket_dead.cqdsk"},
     {"soldier_female_machinegun_dead.cqddm", "soldier_female_machinegun_dead.cqdsk"}},
};

} // namespace

const VehicleKind* GetKind(std::string_view name) {
    const auto* found = std::ranges::find(VEHICLE_DATA, name, &NamedKind::name);
    return found != std::end(VEHICLE_DATA) ? &found->kind : nullptr;
}

const VehicleModel& GetHumanModel(Gender gender, std::string_view state) {
    const auto* found = std::ranges::find(ANIMATION_DATA, state, &HumanModels::state);
    const HumanModels& models = found != std::end(ANIMATION_DATA) ? *found : ANIMATION_DATA[0];
    return gender == Gender::male ? models.male : models.female;
}

} // namespace veldrane::CityVehicleData
