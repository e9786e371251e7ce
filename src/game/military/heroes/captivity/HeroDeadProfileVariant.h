#pragma once

namespace veldrane {
class OutcomeCallback;
}

namespace veldrane::HeroDeadProfileVariant {

/// Dead heroes can be brought back with an item.
inline constexpr bool CanResurrect = true;

/// Opens the shop of the items that bring a hero back; the callback hears how the use ended.
void ShowResurrectPopup(OutcomeCallback callback);

} // namespace veldrane::HeroDeadProfileVariant
