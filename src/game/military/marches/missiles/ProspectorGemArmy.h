#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The link of a prospector gem to the army it serves, keyed by city id and the id of the gear that carries it.
///
/// A prospector gem sits in the special slot of gear that the current hero wears; one without a link whose quality
/// reaches a resource tile's level is free for that tile.
class ProspectorGemArmy final : public SyncedRecord<ProspectorGemArmy> {
public:
    static constexpr int kSpecialGemSlot = 4;
    static constexpr std::string_view kProspector = "Prospector";

    static bool HasAvailableGem(const Fields& tile);
    static int GetUnlinkedGemCount();
    static int GetTotalGemCount();
};

} // namespace veldrane
