#pragma once

/// Spender and multiplier chests, subscriptions and the treasury.
namespace veldrane::ChestsFeature {

void Register();

} // namespace veldrane::ChestsFeature
