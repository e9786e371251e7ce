/*
 * Turns the sheet's ability list into one map per entry, in list order, keeping an empty map for
 * an entry without fields.
 */
#include "game/modes/dungeon/model/DungeonMonsterType.h"

namespace veldrane {

std::vector<std::map<std::string, int>> DungeonMonsterType::abilities() const {
    std::vector<std::map<std::string, int>> list;
    for (const Value& entry : field("abilities"_k).items()) {
        std::map<std::string, int>& pairs = list.emplace_back();
        for (const auto& [uid, level] : entry.fields())
            pairs[std::string(uid)] = level.integer();
    }
    return list;
}

} // namespace veldrane
