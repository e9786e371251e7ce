#pragma once

#include "base/Signal.h"
#include "framework/ui/documents/Subtree.h"
#include "platform/app/ZRTimer.h"

#include <optional>
#include <string>

namespace veldrane {

/// The badge on the button that opens the gold store: how many daily-login and progression rewards wait to be claimed,
/// or a mark while a free gift waits or the badge feature is new to the player. Opening the store takes it away until
/// what it would say changes; the daily-login packs have the sales fetched again when one of them must refresh.
class GoldButtonBadge {
public:
    /// `button` holds the badge, the element "gold_button_badge".
    explicit GoldButtonBadge(Subtree button);

    /// What the badge says now: the count, the mark, or nothing when it is hidden.
    static std::string Text();

private:
    void refresh();
    void armRefresh();
    void removeBadge();

    Subtree _button;
    /// What the badge said when the store opened; absent while the badge shows.
    std::optional<std::string> _removed;
    ScopedTimer _refresh;
    Connections _listeners;
};

} // namespace veldrane
