#pragma once

#include "base/math/Vector.h"

#include <optional>
#include <span>
#include <string_view>

namespace veldrane {

/// A mesh and its clips.
struct VehicleModel {
    std::string_view Model = {};
    std::string_view AnimName = {};
    /// Without it the actor does not react to touches.
    std::string_view PokeAnimName = {};
};

/// A kind of actor on the city map. The defaults are what the kinds share.
struct VehicleKind {
    static constexpr std::string_view kDefaultPaths[] = {"HumveePath_1", "HumveePath_2"};

    std::string_view Name = "hummer";
    VehicleModel model{"hummer.qdsm"};
    /// One is picked by chance, as are the start and the speed where they are not given.
    std::span<const std::string_view> Paths = kDefaultPaths;
    std::optional<int> StartingNode = {};
    std::optional<double> StartingProgress = {};
    std::optional<double> Speed = {};
    /// The size for which the model was made, and its size on the map.
    Vector2f Dimm{128, 128};
    Vector2f SpriteSize{50, 50};
    double OrthoScale = 32;
    double Depth = 0;
    /// Whether the actor stays on the map once it has run out of turns.
    bool Loop = true;
    /// How often it may turn.
    std::optional<int> UpdateDirectionCount = {};
    /// Only kinds with an offset have a shadow.
    std::optional<Vector2f> ShadowOffset = {};
    std::string_view SoundName = {};
    /// How much of its wobble it keeps from one turn to the next, from 0 to 1.
    std::optional<double> bumpX = {};

    double meshScale() const { return OrthoScale * SpriteSize.x / Dimm.x; }
};

namespace CityVehicleData {

/// The camera's tilt, in half turns.
inline constexpr double VEHICLE_CAMERA_ROT = -0.20;
/// Undoes the foreshortening of the isometric ground.
inline constexpr double VEHICLE_SPRITE_Y_SCALE = 2;

enum class Gender { male, female };

/// Null for an unknown name.
const VehicleKind* GetKind(std::string_view name);
/// How a person looks in a city state; as in the default state for an unknown one.
const VehicleModel& GetHumanModel(Gender gender, std::string_view state);

} // namespace CityVehicleData

} // namespace veldrane
