/*
 * Names three casino page documents as compile-time constants and declares the namespace's
 * Register function.
 */
#pragma once

/// The casino's pages.
namespace veldrane::CasinoScreens {

inline constexpr const char* kRoot = "casino_root.rml";
inline constexpr const char* kSpin = "casino_spin.rml";
inline constexpr const char* kRewards = "casino_rewards_popup.rml";

void Register();

} // namespace veldrane::CasinoScreens
