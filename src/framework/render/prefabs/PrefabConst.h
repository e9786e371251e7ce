#pragma once

#include <string>
#include <string_view>
#include <utility>

/// How prefabs are framed in previews.
namespace veldrane::PrefabConst {

struct MeshInfo {
    std::string mesh;
    double camera_distance = 0;
};

/// By the beginning of a prefab's name.
inline constexpr std::pair<std::string_view, double> cameraDistanceMapping[] = {
    {"city_missile_silo_", 1024}, {"hospital_", 1024},     {"memorial_", 750},     {"palace_", 2900},
    {"proving_ground_", 1024},    {"slot_trees_", 1024},   {"tradingpost_", 1024}, {"trainingground_", 1024},
    {"university_", 1024},        {"wall_advance_", 2900},
};

/// 0 for a prefab that has none of its own.
constexpr double GetCameraDistance(std::string_view name) {
    for (const auto& [prefix, distance] : cameraDistanceMapping) {
        if (name.starts_with(prefix))
            return distance;
    }
    return 0;
}

inline MeshInfo GetMeshInfo(std::string_view name) {
    return {std::string(name), GetCameraDistance(name)};
}

} // namespace veldrane::PrefabConst
