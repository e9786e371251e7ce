#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A tile expansion that the player has built.
class EmpireTileExpansion final : public SyncedRecord<EmpireTileExpansion> {
public:
    /// The active ones.
    static std::vector<Ref<EmpireTileExpansion>> GetTileExpansions() {
        if (Class().count() > 0)
            NOT_BUILT("EmpireTileExpansion::GetTileExpansions");
        return {};
    }
    static bool IsQueueOpen() {
        NOT_BUILT("EmpireTileExpansion::IsQueueOpen");
        return true;
    }

    std::string getUID() const { return text("uid"_k); }
    int level() const { return integer("level"_k); }
};

} // namespace veldrane
