#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// An offer that the store makes to this player.
class EmpireInAppSale final : public SyncedRecord<EmpireInAppSale> {
public:
    /// The active sales of one of `FavorView`'s formats.
    static std::vector<Ref<EmpireInAppSale>> GetByFormat(std::string_view /*format*/) {
        NOT_BUILT("EmpireInAppSale::GetByFormat");
        return {};
    }
    /// Has the sales fetched again as each sale ends.
    static void scheduleSyncTimer() { NOT_BUILT("EmpireInAppSale::scheduleSyncTimer"); }
};

} // namespace veldrane
