#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <map>
#include <optional>
#include <string>

namespace veldrane {

/// What each allied tile still accepts of reinforcements, by deployment group: first as the popup that offers the
/// reinforcement was told, then as every reinforcement that arrives tells.
class ReinforcementEvents final : public Object {
public:
    static constexpr std::string_view kReinforcedEvent = "EVENT_ALLIANCE_MARCH_REINFORCED";

    /// Made on first use, which starts listening to the server's reinforcement events.
    static ReinforcementEvents& getInstance();

    static std::string getTableKey(int province_id, int chunk_id, int tile_id);
    /// Group uid to count; nothing when none was ever stored for the tile.
    std::optional<std::map<std::string, double>> getRemainingCount(int province_id, int chunk_id, int tile_id) const;
    void setRemainingCount(int province_id, int chunk_id, int tile_id, const Value& remainingUnits);
    void processRTE(const std::string& event, const Value& payload);
    /// Applies one event, unless the tile has heard of a later or as late a one.
    void processReinforced(const Value& payload);

private:
    void init() override;

    std::map<std::string, std::map<std::string, double>> remainingUnitsCount;
    std::map<std::string, double> lastReinforcedTimestamp;
    Connection _observer;
};

} // namespace veldrane
