/*
 * Answers research queries from one of two record classes, alliance or empire, and hides the
 * choice behind a plain Record. Each query asks for the context again when it is called, so the
 * same call can answer from the other class once the context changes. Records hold copied values
 * and do not follow later changes of their source.
 */
#include "game/alliance/ResearchDatabase.h"

#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/research/EmpireResearch.h"
#include "platform/app/ServerTime.h"

namespace veldrane::ResearchDatabase {

namespace {

Record fromAlliance(const AllianceResearch& record) {
    const Research* research = record.research();
    // The research may be null; its category is then left empty, while the record's own numbers
    // are still copied.
    return {.research_id = record.research_id(),
            .level = record.level(),
            .starts = record.starts(),
            .completion_time = record.completion_time(),
            .max_unlocked_level = record.getMaxUnlockedLevel(),
            .category = research ? research->category() : std::string()};
}

Record fromEmpire(const EmpireResearch& record) {
    // A missing start time becomes 0 here, so 0 can mean that there is none.
    return {.research_id = record.research_id(),
            .level = record.level(),
            .starts = record.starts().value_or(0),
            .completion_time = record.completion_time(),
            .max_unlocked_level = record.getMaxUnlockedLevel(),
            .category = record.getCategory().value_or("")};
}

} // namespace

bool Record::isActive() const {
    // The comparison is strict: a research completing exactly at the current server time is no
    // longer active.
    return completion_time > serverTime();
}

bool IsAllianceContext() {
    return AllianceUtils::isAllianceResearchContext();
}

int GetLevel(std::string_view researchUidOrId) {
    return IsAllianceContext() ? AllianceResearch::GetLevel(researchUidOrId)
                               : EmpireResearch::GetLevel(researchUidOrId);
}

std::optional<Record> Get(int researchId) {
    if (IsAllianceContext()) {
        const Ref<AllianceResearch> record = AllianceResearch::GetForAlliance(researchId);
        return record ? std::optional(fromAlliance(*record)) : std::nullopt;
    }
    const Ref<EmpireResearch> record = EmpireResearch::Get(researchId);
    return record ? std::optional(fromEmpire(*record)) : std::nullopt;
}

std::vector<Record> GetAll() {
    std::vector<Record> records;
    if (IsAllianceContext()) {
        for (const Ref<AllianceResearch>& record : AllianceResearch::GetAll()) {
            // Keeps a record only if GetForAlliance answers with that same one for its research
            // id, so the list agrees with Get.
            if (AllianceResearch::GetForAlliance(record->research_id()) == record)
                records.push_back(fromAlliance(*record));
        }
    } else {
        for (const Ref<EmpireResearch>& record : EmpireResearch::GetAll())
            records.push_back(fromEmpire(*record));
    }
    return records;
}

} // namespace veldrane::ResearchDatabase
