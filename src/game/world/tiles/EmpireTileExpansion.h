#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A tile expansion that the player has built.
class EmpireTileExpansion final : public SyncedRecord<EmpireTileExpansion> {
public:
    struct Highest {
        int highestLevel = 0;
        Ref<EmpireTileExpansion> highestBuilding;
    };

    static std::optional<Highest> GetHighestLevelForBuilding(std::string_view uid) {
        std::optional<Highest> best;
        for (const Ref<EmpireTileExpansion>& expansion : GetAll()) {
            if (expansion->getUID() == uid && (!best || expansion->level() > best->highestLevel))
                best = {expansion->level(), expansion};
        }
        return best;
    }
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
