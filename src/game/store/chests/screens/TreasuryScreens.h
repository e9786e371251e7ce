#pragma once

/// The treasury page, its deposit documents and the speed-up selection popup.
namespace veldrane::TreasuryScreens {

inline constexpr const char* kPage = "build_treasury_upgrade.rml";
inline constexpr const char* kNewDeposit = "build_treasury_new_deposit.rml";
inline constexpr const char* kCurrentDeposit = "build_treasury_current_deposit.rml";
inline constexpr const char* kSpeedupSelection = "speedup_treasury_tableview_popup.rml";

void Register();

} // namespace veldrane::TreasuryScreens
