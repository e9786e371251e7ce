#pragma once

namespace veldrane::GiftRecipientsView {

/// Registers the view "giftable_treasure_recipients", where a giftable chest goes to a member of the alliance.
void Register();

} // namespace veldrane::GiftRecipientsView
