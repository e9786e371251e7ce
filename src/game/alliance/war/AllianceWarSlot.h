#pragma once

#include "base/Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Fields;

/// One place of a war: a member in a rally (the leader or a joiner), a free or locked place, or in a defence one
/// reinforcement. Its war decides where a slot id goes and tells of its changes.
///
/// It travels in notifications as itself; bindings read its fields by name.
class AllianceWarSlot final : public Object {
public:
    static constexpr int kAllianceWarSlotStatusEmpty = 0;
    static constexpr int kAllianceWarSlotStatusMarching = 1;
    static constexpr int kAllianceWarSlotStatusReady = 2;
    static constexpr int kAllianceWarSlotStatusLocked = 3;
    static constexpr int kAllianceWarSlotStatusReserved = 4;

    using Counts = std::map<std::string, double, std::less<>>;
    using Bonuses = std::map<std::string, double, std::less<>>;
    struct Ability {
        std::string uid;
        double level = 0;
    };

    explicit AllianceWarSlot(const Value& record);

    /// The slot in a notification's value, if it is one.
    static Ref<AllianceWarSlot> GetWarSlotFromZRObj(const Value& value) { return value.as<AllianceWarSlot>(); }
    /// The uid of the fastest march speed-up tier of the units, keyed by unit id; absent when none has one.
    static std::optional<std::string> GetMaxSpeedupTier(const Value& unitIds);

    /// Applies a record; false when it changed nothing, and then nothing is written.
    bool syncData(const Value& record);

    const std::string& war_key() const { return _warKey; }
    int alliance_id() const { return _allianceId; }
    int war_id() const { return _warId; }
    /// A number in a rally, the text key of a reinforcement in a defence.
    const Value& slot_id() const { return _slotId; }
    int status() const { return _fields["status"_k].integer(); }
    std::string empire() const { return _fields["empire"_k].text(); }
    Value user_id() const { return _fields["user_id"_k]; }
    double getPower() const { return _fields["power"_k].number(); }
    const Counts& cur_counts() const { return _curCounts; }
    const Counts& max_counts() const { return _maxCounts; }
    const Counts& total_counts() const { return _totalCounts; }

    double getTotalTime() const;
    double getRemainingTime() const;
    double getTimerProgress() const;
    std::string getTimerString() const;
    std::string getStatusString() const;
    bool isActive() const;
    bool isEmpireSlot(const Fields& empire) const;
    Bonuses getLeaderHeroBenefits() const;
    Bonuses getRallyHeroesBenefits() const;
    std::vector<Ability> getHeroAbilties() const;

    /// A place gives its id to the slot that stands in it.
    void assignId(const Value& slotId) { _slotId = slotId; }
    /// What the war writes when it clears or re-times the slot.
    void clear();
    void retime(const Value& record);

    Value getField(Key key) const override;

private:
    bool isChange(const Value& record) const;
    void apply(const Value& record);

    std::string _warKey;
    int _allianceId = 0;
    int _warId = 0;
    Value _slotId;
    /// The fields that the record sent, as the war screens read them.
    Value _fields = Value::map();
    Counts _totalCounts;
    Counts _curCounts;
    Counts _maxCounts;
    double _startTime = 0;
};

} // namespace veldrane
