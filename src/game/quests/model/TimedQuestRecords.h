#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// One timed quest handed to the player: given, started until `ends`, completed, then claimed. A started quest
/// completes on the client at its end, with a toast, whether or not the server has said so yet.
class TimedQuestRecord : public SyncedData {
public:
    int id() const { return integer("id"_k); }
    /// The record's key until its data names the definition.
    int quest_id() const { return integer("quest_id"_k, keyInteger(0)); }
    int status() const { return integer("status"_k); }
    int claimed() const { return integer("claimed"_k); }
    int quality() const { return integer("quality"_k); }
    std::optional<double> starts() const { return optionalNumber("starts"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    int drop_id() const { return integer("drop_id"_k); }
    int drop_type() const { return integer("drop_type"_k); }

protected:
    bool _update(const Delta& what) override;
    /// The kind's toast at the client's completion; none for a kind without one.
    virtual void toastCompletion() const {}
};

class DailyQuest final : public SyncedRecord<DailyQuest, TimedQuestRecord> {
private:
    void toastCompletion() const override;
};

class AllianceQuest final : public SyncedRecord<AllianceQuest, TimedQuestRecord> {
private:
    void toastCompletion() const override;
};

/// VIP quests follow the same rule, without a toast of their own.
class VipQuest final : public SyncedRecord<VipQuest, TimedQuestRecord> {};

/// When the player's quest streak began.
class QuestStreakTime final : public SyncedRecord<QuestStreakTime> {
public:
    double start() const { return number("start"_k); }
    /// 0 without a record.
    static double GetStartTime();

private:
    void init() override { setCurrent(this); }
};

/// When the current period of timed quests began.
class DailyQuestTime final : public SyncedRecord<DailyQuestTime> {
public:
    double start() const { return number("start"_k); }
};

} // namespace veldrane
