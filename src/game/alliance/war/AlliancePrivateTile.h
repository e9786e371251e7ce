#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A world-map tile whose content exists for one alliance only; it may end at `complete_time`.
class AlliancePrivateTile : public SyncedData {
public:
    /// 0 or absent: it never ends.
    double complete_time() const { return number("complete_time"_k); }
    bool isExpirable() const { return complete_time() != 0; }
    double getExpirationTime() const { return complete_time(); }
    bool isExpired() const;
};

} // namespace veldrane
