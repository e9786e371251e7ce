/*
 * Turns a packed quest into a Value map for the screens. The fixed fields are always written,
 * while access keys, item groups' entries and the timed quest's fields depend on what the quest
 * has.
 */
#include "game/quests/model/PackedQuest.h"

#include "game/app/Globals.h"

namespace veldrane {

// Looks up without inserting, so asking for an absent field gives 0 and leaves the map as it was.
double PackedQuest::amount(std::string_view field) const {
    const auto found = amounts.find(field);
    return found != amounts.end() ? found->second : 0;
}

bool PackedQuest::isCompleted() const {
    return status == g_kCompleted;
}

Value PackedQuest::toValue() const {
    Value value{{"status", status},
                {"claimed", claimed},
                {"quest_id", quest_id},
                {"uid", uid},
                {"name", name},
                {"category", category},
                {"task", task},
                {"quest_type", quest_type},
                {"image", image},
                {"description", description},
                {"long_desc", long_desc},
                {"duration", duration},
                {"priority", priority},
                {"power", power},
                {"reward", Counts::toValue(reward)},
                {"requirements", Counts::toValue(requirements)},
                {"recommended_buildings", Counts::toValue(recommended_buildings)}};
    // An absent access key is left out altogether, so a reader can test for the key itself.
    if (access_key.isPresent())
        value.set("access_key", access_key);
    if (access_key_params.isPresent())
        value.set("access_key_params", access_key_params);
    // Amounts become top-level keys beside the fixed ones: an entry "coin" of 500 is read as
    // "coin", not through a nested map.
    for (const auto& [field, amount] : amounts)
        value.set(field, amount);
    Value groups = Value::map();
    for (const auto& [group, entries] : items) {
        Value list = Value::list();
        for (const QuestItemEntry& entry : entries)
            list.push({{"uid", entry.uid}, {"amount", entry.amount}});
        groups.set(group, list);
    }
    value.set("items", groups);
    // An id of 0 means that no timed record stands behind the quest, as with those EmpireQuest
    // packs, and its six fields are left out.
    if (id != 0) {
        value.set("id", id);
        value.set("quality", quality);
        value.set("starts", starts);
        value.set("ends", ends);
        value.set("drop_id", drop_id);
        value.set("drop_type", drop_type);
    }
    return value;
}

} // namespace veldrane
