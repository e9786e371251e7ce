#pragma once

#include <optional>
#include <string_view>

namespace veldrane {

/// What differs between the deployments' ways into the prize cave: the list of caves or a single cave.
struct PrizeCaveRootVariant {
    std::string_view enterCaveRequestName;
    int forceV2Flush = 0;
    std::string_view prizeCaveListId;
    std::string_view unusedBodyId;
    /// The cave that the chest popup, and so the opening of a chest, names.
    std::optional<int> (*caveIdOrNil)(int caveId) = nullptr;
};

namespace detail {
constexpr std::optional<int> sameCave(int caveId) {
    return caveId;
}
constexpr std::optional<int> noCave(int) {
    return std::nullopt;
}
} // namespace detail

/// The list of caves, which this build uses.
inline constexpr PrizeCaveRootVariant PrizeCaveRootVariantV2{.enterCaveRequestName = "enter_cave_v2",
                                                             .forceV2Flush = 0,
                                                             .prizeCaveListId = "prize_cave_list_v2",
                                                             .unusedBodyId = "building_body_v1",
                                                             .caveIdOrNil = detail::sameCave};
/// One cave, for deployments that show no list.
inline constexpr PrizeCaveRootVariant PrizeCaveRootVariantV1{.enterCaveRequestName = "enter_cave",
                                                             .forceV2Flush = 0,
                                                             .prizeCaveListId = "prize_cave_list_v1",
                                                             .unusedBodyId = "building_body_v2",
                                                             .caveIdOrNil = detail::noCave};

} // namespace veldrane
