/*
 * Joins the story quest definitions with the player's records and packs each pair into one
 * PackedQuest for display. The lists follow the priority order of Quest::ByPriority, and a
 * definition without a record counts as given and unclaimed. Each packed quest passes through
 * QuestHooks::PostPack, so a plugged-in hook has the last word on its content. Updates of a record
 * report a completion to the hooks, while Claim only sends a request.
 */
#include "game/quests/model/EmpireQuest.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/SheetConstants.h"
#include "framework/net/NetController.h"
#include "game/quests/model/Quest.h"
#include "game/quests/model/QuestHooks.h"

#include <map>

namespace veldrane {
namespace {

// The bar that a quest's priority number must stay below to be recommended at all.
constexpr double kNoPriority = 999999;

using RecordsById = std::map<int, Ref<EmpireQuest>>;

// Takes the records once, so that GetEmpireQuests can look each one up by quest id without asking
// the store again. Records whose definition is gone are left out.
RecordsById recordsWithDefinitions() {
    RecordsById records;
    for (const Ref<EmpireQuest>& record : EmpireQuest::GetAll()) {
        if (record->definition())
            records[record->quest_id()] = record;
    }
    return records;
}

// A null record stands for a quest the player has not been given yet. Fields that are not set
// here, such as power, amounts and items, keep their defaults unless the hook fills them. The
// initializers have to stay in the order in which PackedQuest declares its fields.
PackedQuest pack(const EmpireQuest* record, const Quest& definition) {
    PackedQuest packed{
        .status = record ? record->status() : EmpireQuest::kGiven,
        .claimed = record ? record->claimed() : EmpireQuest::kUnclaimed,
        .quest_id = definition.id(),
        .uid = definition.uid(),
        .name = definition.name(),
        .category = definition.category(),
        .task = definition.task(),
        .quest_type = definition.questType(),
        .image = definition.image(),
        .description = definition.description(),
        .long_desc = definition.longDesc(),
        .duration = definition.duration(),
        .priority = definition.priority(),
        .reward = definition.reward(),
        .requirements = definition.requirements(),
        .access_key = definition.accessKey(),
        .access_key_params = definition.accessKeyParams(),
    };
    return QuestHooks::PostPack(record, definition, std::move(packed));
}

// The pointer is borrowed from the Ref in the map, so the map must outlive its use.
const EmpireQuest* recordOf(const RecordsById& records, const Quest& quest) {
    const auto found = records.find(quest.id());
    return found != records.end() ? found->second.get() : nullptr;
}

void yieldIf(bool yielding) {
    if (yielding)
        TaskScheduler::GetInstance().yield();
}

Value listValue(const std::vector<PackedQuest>& quests) {
    Value list = Value::list();
    for (const PackedQuest& quest : quests)
        list.push(quest.toValue());
    return list;
}

} // namespace

const Quest* EmpireQuest::definition() const {
    return Quest::Get(quest_id());
}

bool EmpireQuest::_update(const Delta& what) {
    // Worked out before the base class applies the delta, because isCompleted() would then already
    // see the new status. A change from 0 to 2 counts as a completion; a repeated 2 does not.
    const bool completes = !isCompleted() && what.has("status"_k) && what.integer("status"_k) == kCompleted;
    if (!SyncedData::_update(what))
        return false;
    // Runs after the delta has been accepted, so the hook is not told of a completion that the
    // base class turned down.
    if (completes)
        QuestHooks::HasCompleted(*this, what.values());
    return true;
}

PackedQuest EmpireQuest::Pack(const Quest& definition) {
    const Ref<EmpireQuest> record = Get(definition.id());
    return pack(record.get(), definition);
}

EmpireQuestLists EmpireQuest::GetEmpireQuests(bool yielding) {
    // The Refs in this map are held for the whole call, also across the yields below, as the loop
    // works with plain pointers to the records.
    const RecordsById records = recordsWithDefinitions();
    yieldIf(yielding);
    const std::vector<const Quest*>& definitions = Quest::ByPriority();
    yieldIf(yielding);
    const double maxOpen = SheetConstants::GetNumber("QUEST", "MAX_RECOMMENDED_QUESTS", 5);
    const double maxCompleted = SheetConstants::GetNumber("QUEST", "MAX_COMPLETED_QUESTS", 5);

    EmpireQuestLists lists;
    std::map<std::string, int, std::less<>> openByCategory;
    for (const Quest* quest : definitions) {
        const EmpireQuest* record = recordOf(records, *quest);
        // Open quests are capped by category. With a limit of 5, the sixth open quest of one
        // category is skipped while another category still starts from 0. As the definitions come
        // sorted, the ones kept have the lowest priority numbers.
        if (!record || !record->isCompleted()) {
            int& count = openByCategory[quest->category()];
            if (count < maxOpen) {
                lists.open.push_back(pack(record, *quest));
                ++count;
            }
        } else if (!record->isClaimed() && static_cast<double>(lists.completed.size()) < maxCompleted) {
            // This cap covers all categories together, and claimed quests take no place in it.
            lists.completed.push_back(pack(record, *quest));
        }
    }
    return lists;
}

Ref<Task> EmpireQuest::GetEmpireQuestsAsync() {
    return TaskScheduler::GetInstance().spawn([] {
        // Yielding is allowed here because the lambda runs inside the spawned task. In the result,
        // index 0 holds the open quests and index 1 the completed ones.
        const EmpireQuestLists lists = GetEmpireQuests(true);
        return Value::list({listValue(lists.open), listValue(lists.completed)});
    });
}

std::optional<PackedQuest> EmpireQuest::GetRecommendedQuest(const EmpireQuestLists& lists, bool yielding) {
    std::optional<PackedQuest> recommended;
    double bar = kNoPriority;
    for (const std::vector<PackedQuest>* list : {&lists.open, &lists.completed}) {
        for (const PackedQuest& quest : *list) {
            // The strict comparison lets the earlier quest win a tie, and open quests come before
            // completed ones. Open priorities 30, 10 and a completed 10 give the open quest with
            // 10.
            if (quest.claimed != kClaimed && quest.priority < bar) {
                recommended = quest;
                bar = quest.priority;
            }
            yieldIf(yielding);
        }
    }
    return recommended;
}

const std::vector<const Quest*>& EmpireQuest::GetAllQuestsByCategory(std::string_view category) {
    return Quest::ByPriority(category);
}

// Unlike GetEmpireQuests this has no cap, and completed quests stay in until they are claimed.
std::vector<PackedQuest> EmpireQuest::GetEmpireQuestsByCategory(std::string_view category) {
    std::vector<PackedQuest> quests;
    for (const Quest* quest : Quest::ByPriority(category)) {
        const Ref<EmpireQuest> record = Get(quest->id());
        if (!record || !record->isClaimed())
            quests.push_back(pack(record.get(), *quest));
    }
    return quests;
}

std::vector<PackedQuest> EmpireQuest::GetRecommendedQuestsByCategory(std::string_view category) {
    std::vector<PackedQuest> quests;
    for (const Quest* quest : Quest::ByPriority(category)) {
        const Ref<EmpireQuest> record = Get(quest->id());
        if (!record || !record->isCompleted())
            quests.push_back(pack(record.get(), *quest));
    }
    return quests;
}

// Stops at the first match, so only that one quest is packed and passed to the post-pack hook.
std::optional<PackedQuest> EmpireQuest::GetFirstRecommendedQuestByCategory(std::string_view category) {
    for (const Quest* quest : Quest::ByPriority(category)) {
        const Ref<EmpireQuest> record = Get(quest->id());
        if (!record || !record->isCompleted())
            return pack(record.get(), *quest);
    }
    return std::nullopt;
}

// Changes no record itself: isClaimed() answers as before until an update of the record says
// otherwise.
void EmpireQuest::Claim(int questId, NetCallback onPaid) {
    NetController::GetInstance().netRequest({.controller = "quest",
                                             .action = "claim_empire_quest",
                                             .params = {{"quest_id", questId}},
                                             .callback = std::move(onPaid)});
}

} // namespace veldrane
