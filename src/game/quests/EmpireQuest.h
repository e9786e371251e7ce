#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A story quest that the player has been given, keyed by the quest's id.
class EmpireQuest final : public SyncedRecord<EmpireQuest> {
public:
    int status() const { return integer("status"_k); }
};

} // namespace veldrane
