#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// Whether a category runs for a cohort, and in which repetition.
class EventQuestGate final : public SyncedRecord<EventQuestGate> {
public:
    std::string getCohortUid() const { return text("cohort_type"_k) + "." + text("cohort_id"_k); }
    std::string event_uid() const { return text("event_uid"_k); }
    bool state() const { return flag("state"_k); }
    int repeat_counter() const { return integer("repeat_counter"_k); }
    double next_end() const { return number("next_end"_k); }

    /// The cohort defaults to the player's own.
    static bool isCategoryActive(std::string_view categoryUid, std::string_view cohortUid = {});
    static int GetRepeatCounter(std::string_view categoryUid, std::string_view cohortUid = {});
    static double GetNextEnd(std::string_view categoryUid, std::string_view cohortUid = {});

private:
    bool _update(const Delta& what) override;
};

} // namespace veldrane
