#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The player's counters of unread mail, open invitations and the like. Each field is one of the server's badge keys.
class BadgeCounts final : public SyncedRecord<BadgeCounts> {
public:
    static CountMap GetAllBadgeCounts() {
        CountMap counts;
        for (const Ref<BadgeCounts>& record : GetAll())
            Counts::accumulate(counts, Counts::fromValue(record->values()));
        return counts;
    }
};

} // namespace veldrane
