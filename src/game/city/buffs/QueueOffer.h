#pragma once

#include <string_view>

namespace veldrane {

struct QueueOffer {
    /// Of the items whose buff unlocks the queue.
    std::string_view itemType;
    /// Text keys.
    std::string_view title;
    std::string_view description;
    /// Where such an item is on sale, and the BIClientController referrer with which the player gets there.
    std::string_view storePage;
    int referrer = 0;
};

/// Offers a second queue: the player's own items if there are any, or else one for sale. Returns whether it opened.
bool offerQueue(const QueueOffer& offer);

} // namespace veldrane
