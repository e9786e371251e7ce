#pragma once

#include "base/Value.h"
#include "framework/core/containers/Counts.h"

#include <string>
#include <utility>
#include <vector>

namespace veldrane {

class QuestDefinition;

struct QuestItemEntry {
    std::string uid;
    double amount = 0;
};

/// What the quest screens show of one quest: its definition with the player's side, and, for a timed quest, the
/// record's own fields.
struct PackedQuest {
    int status = 0;
    int claimed = 0;
    int quest_id = 0;
    std::string uid, name, category, task, quest_type, image, description, long_desc;
    double duration = 0;
    double priority = 0;
    double power = 0;
    /// The reward map as the definition has it.
    CountMap reward;
    CountMap requirements;
    CountMap recommended_buildings;
    Value access_key, access_key_params;

    /// By field name: "coin", "food", "wood", "stone", "ore", "heroxp", "loyalty", "queststreak", "glory", "favor",
    /// and whatever else a "cur_" reward names.
    CountMap amounts;
    /// By group: "craft_item", "craft_resource", "craft_gem", "store_item"; a group is there only with an entry.
    std::vector<std::pair<std::string, std::vector<QuestItemEntry>>> items;

    // A timed quest's record.
    int id = 0;
    int quality = 0;
    double starts = 0;
    double ends = 0;
    int drop_id = 0;
    int drop_type = 0;

    double amount(std::string_view field) const;
    bool isCompleted() const;
    /// For documents and bindings.
    Value toValue() const;
};

} // namespace veldrane
