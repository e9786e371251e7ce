#pragma once

#include "base/Key.h"
#include "base/Runtime.h"

#include <optional>
#include <string>

namespace veldrane {

/// Where the game tells the gates which province is the player's.
class HomeProvinceHook : public Singleton<HomeProvinceHook> {
public:
    virtual ~HomeProvinceHook() = default;
    /// Nothing until the player's empire is known.
    virtual std::optional<int> getHomeProvinceId() const { return std::nullopt; }
};

/// Whether a feature is on in a province.
namespace GameFeatureProvince {

inline constexpr std::string_view kProvinceCohortType = "Province";

/// Without a province, for the player's home province.
bool isActive(Key feature, std::optional<int> provinceId = std::nullopt);
/// 0, with an error logged, until the player's empire is known.
int GetDefaultProvinceId();
std::string _getCohortUid(int provinceId);

} // namespace GameFeatureProvince

} // namespace veldrane
