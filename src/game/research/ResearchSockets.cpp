/*
 * Joins the static definitions of sockets, socket values and rewards with the player's synced
 * records. Totals are summed from the records on each call and nothing is cached here, so a result
 * is as fresh as the records behind it. The sockets of a research follow from its level: Research
 * asks its EmpireResearch record, which looks up the completed level and lets socketsAt collect
 * what that level opens.
 */
#include "game/research/ResearchSockets.h"

#include "base/Sort.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"

namespace veldrane {

namespace {

// The lower priority number comes first and the id settles ties: priority 2 with id 3, priority 1
// with id 7 and priority 1 with id 4 end up as ids 4, 7, 3.
template <class Row> void byPriorityThenId(std::vector<const Row*>& rows) {
    stableSort(rows, [](const Row* a, const Row* b) {
        return a->priority() != b->priority() ? a->priority() < b->priority() : a->id() < b->id();
    });
}

// Keys are socket type ids, so iteration follows the id and not the priority. A value may be null,
// which is why hasSameGemTypeEmbedded tests it before reading the item.
std::map<int, Ref<EmpireResearchSocket>> socketsAt(const Research& research, int level) {
    std::map<int, Ref<EmpireResearchSocket>> sockets;
    for (const auto& [uid, value] : research.getSockets(level)) {
        if (const SocketType* type = SocketType::GetByUID(uid))
            sockets[type->id()] = EmpireResearchSocket::Get(research.id(), type->id());
    }
    return sockets;
}

} // namespace

void SocketType::Sort(std::vector<const SocketType*>& types) {
    byPriorityThenId(types);
}

std::vector<const ResearchSocketValue*> ResearchSocketValue::GetAllOrdered() {
    std::vector<const ResearchSocketValue*> values = GetAll();
    stableSort(values, [](const ResearchSocketValue* a, const ResearchSocketValue* b) { return a->id() < b->id(); });
    return values;
}

std::map<int, double> ResearchSocketValue::GetAllPoints() {
    std::map<int, double> points;
    for (const ResearchSocketValue* value : GetAll())
        points[value->id()] = value->getPoints();
    return points;
}

double ResearchSocketValue::getPoints() const {
    return EmpireResearchSocketCategory::GetPoints(id());
}

bool ResearchSocketRewards::isActive() const {
    // Whether the record exists decides the state; none of its fields is read.
    return bool(EmpireResearchSocketRewards::Get(std::to_string(id())));
}

ResearchSocketRewards::Ordered ResearchSocketRewards::GetAllOrdered() {
    Ordered ordered;
    for (const ResearchSocketRewards* reward : GetAll())
        (reward->isActive() ? ordered.active : ordered.inactive).push_back(reward);
    byPriorityThenId(ordered.active);
    byPriorityThenId(ordered.inactive);
    return ordered;
}

CountMap ResearchSocketRewards::GetAllActiveBenefits() {
    CountMap benefits;
    for (const ResearchSocketRewards* reward : GetAllOrdered().active)
        Counts::accumulate(benefits, reward->counts("benefit"_k));
    return benefits;
}

double EmpireResearchSocketCategory::GetPoints(int socketValueId) {
    double total = 0;
    for (const ResearchCategory* category : ResearchCategory::GetAll()) {
        // A category without a record for this socket value adds nothing to the total.
        if (const Ref<EmpireResearchSocketCategory> record = Get(category->id(), socketValueId))
            total += record->points();
    }
    return total;
}

std::map<int, std::map<int, double>> EmpireResearchSocketCategory::GetPointsPerResearchCategory() {
    std::map<int, std::map<int, double>> points;
    for (const ResearchCategory* category : ResearchCategory::GetAll()) {
        for (const ResearchSocketValue* value : ResearchSocketValue::GetAll()) {
            const Ref<EmpireResearchSocketCategory> record = Get(category->id(), value->id());
            points[category->id()][value->id()] = record ? record->points() : 0;
        }
    }
    return points;
}

// The socket operations of the research and its record.

std::vector<const SocketType*> Research::getAllSockets() const {
    std::vector<const SocketType*> types;
    // The list of the highest level is used, so the answer does not depend on the player's
    // progress.
    for (const auto& [uid, value] : getSockets(MaxLevelForResearch(uid()))) {
        if (const SocketType* type = SocketType::GetByUID(uid))
            types.push_back(type);
    }
    return types;
}

std::map<int, Ref<EmpireResearchSocket>> Research::getAvailableEmpireResearchSockets() const {
    const Ref<EmpireResearch> record = EmpireResearch::Get(id());
    return record ? record->getAvailableEmpireResearchSockets() : std::map<int, Ref<EmpireResearchSocket>>();
}

bool Research::hasSameGemTypeEmbedded(int gemId) const {
    // Id 0 means no gem and gives false, as does an id without a definition.
    const CraftGem* gem = gemId ? CraftGem::Get(gemId) : nullptr;
    if (!gem)
        return false;
    for (const auto& [typeId, socket] : getAvailableEmpireResearchSockets()) {
        const CraftGem* embedded = socket ? CraftGem::Get(socket->socket_item_id()) : nullptr;
        // Types are compared instead of ids, so a different gem of the same type counts as a match
        // too.
        if (embedded && embedded->text("type"_k) == gem->text("type"_k))
            return true;
    }
    return false;
}

std::map<int, Ref<EmpireResearchSocket>> EmpireResearch::getAvailableEmpireResearchSockets() const {
    const Research* definition = research();
    if (!definition)
        return {};
    // The completed level is passed on, so a level still being researched does not open its
    // sockets yet.
    return socketsAt(*definition, GetLevel(definition->uid()));
}

} // namespace veldrane
