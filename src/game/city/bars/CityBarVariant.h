#pragma once

#include "framework/ui/documents/UIDocument.h"

/// This deployment's share of the city bar: the empire's power.
namespace veldrane::CityBarVariant {

inline constexpr std::string_view kProfilePage = "profile.rml";

void onload(UIDocument& document);
inline void onUnload() {}
/// Flashes when the power is below the last one shown, even if an earlier bar showed that.
void setPower(double power);
inline void showClaimableDailyLoginsBadge() {}

} // namespace veldrane::CityBarVariant
