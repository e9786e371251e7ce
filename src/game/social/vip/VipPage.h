#pragma once

/// The player's VIP level, its points and time, what each level gives, and the way to the items that add to them.
namespace veldrane::VipPage {

void Register();

} // namespace veldrane::VipPage
