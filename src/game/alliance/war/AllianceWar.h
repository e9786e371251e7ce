#pragma once

#include "game/alliance/war/AllianceWarSlot.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Fields;

namespace rml {
class Element;
}
class FavorItem;

/// One war of the alliance: a rally that it gathers against a target (it attacks), or an attack that a member's city,
/// wonder or holding must withstand (it defends). Its places hold the slots of the members who take part.
///
/// The war controller makes, feeds and drops wars. A war travels in notifications as itself, under `war`, or under
/// `sender` where it is the notification's subject; bindings read its fields by name.
class AllianceWar final : public Object {
public:
    static constexpr int kAllianceWarRoleAttacker = 1;
    static constexpr int kAllianceWarRoleDefender = 2;

    static constexpr std::string_view WarTypeAlliance = "A";
    static constexpr std::string_view WarTypeAllianceGroup = "G";

    static constexpr int kAllianceWarStateRally = 0;
    static constexpr int kAllianceWarStateDelay = 1;
    static constexpr int kAllianceWarStateMarch = 2;
    static constexpr int kAllianceWarStateCombat = 3;
    static constexpr int kAllianceWarStateReturning = 4;
    static constexpr int kAllianceWarStateFinished = 5;
    static constexpr int kAllianceWarStateCanceled = 6;
    static constexpr int kAllianceWarStateBusy = 7;

    static constexpr int kAllianceWarTypeCity = 1;
    static constexpr int kAllianceWarTypeWonder = 2;
    static constexpr int kAllianceWarTypeSolo = 3;
    static constexpr int kAllianceWarTypeCreature = 4;
    static constexpr int kAllianceWarTypeSuperEncampWar = 9;
    static constexpr int kAllianceWarTypeControlPoint = 10;
    static constexpr int kAllianceWarTypePveCity = 12;
    static constexpr int kAllianceWarTypeEmpireTileExpansion = 13;
    static constexpr int kAllianceWarTypeLineupWonder = 14;
    static constexpr int kAllianceWarTypeLineupControlPoint = 15;

    static constexpr int kAllianceWarCategoryAll = 0;
    static constexpr int kAllianceWarCategoryNormal = 1;
    static constexpr int kAllianceWarCategoryCityTarget = 3;
    static constexpr int kAllianceWarCategoryAllianceTarget = 4;
    static constexpr int kAllianceWarCategorySuperEncamp = 6;
    static constexpr int kAllianceWarCategoryWonderTarget = 7;
    static constexpr int kAllianceWarCategoryPveCityTarget = 8;
    static constexpr int kAllianceWarCategoryEmpireTileExpansionTarget = 9;

    static constexpr std::string_view kAllianceWarListGetNotification = "AllianceWarListGet";
    static constexpr std::string_view kAllianceWarListUpdatedNotification = "AllianceWarListUpdated";
    static constexpr std::string_view kAllianceWarSlotListUpdatedNotification = "AllianceWarSlotListUpdated";
    static constexpr std::string_view kAllianceWarBeganNotification = "AllianceWarBegan";
    static constexpr std::string_view kAllianceWarSlotUpdateNotification = "AllianceWarSlotUpdate";
    static constexpr std::string_view kAllianceWarSlotSpeedupNotification = "AllianceWarSlotSpeedup";
    static constexpr std::string_view kAllianceWarUpdateNotification = "AllianceWarUpdate";
    static constexpr std::string_view kAllianceWarEndedNotification = "AllianceWarEnded";
    static constexpr std::string_view kAllianceWarReinforcedNotification = "AllianceWarReinforcedNotification";

    using Counts = AllianceWarSlot::Counts;
    using Bonuses = AllianceWarSlot::Bonuses;
    struct SlotCost {
        std::string item;
        int count = 0;
    };
    struct CancelRequest {
        std::string action;
        std::string confirmText;
    };

    /// How many places a war is built with; the pushed configuration may change it for wars built later.
    static int kMaxAllianceWarSlots();
    static void SetMaxAllianceWarSlots(int count);

    /// The war in a notification's value, if it is one.
    static Ref<AllianceWar> GetWarFromZRObj(const Value& value) { return value.as<AllianceWar>(); }
    static bool IsSuperEncampWarType(int type) { return type == kAllianceWarTypeSuperEncampWar; }
    /// Offers the item that unlocks further rally places.
    static void ShowCommissionPopup(const FavorItem& item, double count);

    explicit AllianceWar(const Value& record);

    void syncData(const Value& record, bool post_war_update_notif);
    void processWarData(const Value& record) { syncData(record, true); }
    /// Asks the server for the war's details; `onComplete` runs once they are applied.
    void update(bool noQueue = false, std::function<void()> onComplete = {});
    void updateSlot(const Value& slotRecord);
    void slotSpeedup(const Value& record);
    void clearSlot(const Value& slotRecord);
    /// Empties the slot placed under that id; an id never placed places nothing.
    void clearSlotById(const Value& slotId);

    const std::string& war_key() const { return _warKey; }
    int getAllianceId() const { return _allianceId; }
    int war_id() const { return _warId; }
    int role() const { return _fields["role"_k].integer(); }
    int type() const { return _fields["type"_k].integer(); }
    std::string war_group_type() const { return _fields["war_group_type"_k].text(); }
    int state() const { return _fields["state"_k].integer(); }
    void setState(int state) { _fields.set("state"_k, state); }
    double timer_start() const { return _fields["timer_start"_k].number(); }
    double timer_end() const { return _fields["timer_end"_k].number(); }
    std::string attacker_empire() const { return _fields["attacker_empire"_k].text(); }
    std::string attacker_city() const { return _fields["attacker_city"_k].text(); }
    std::string attacker_alliance() const { return _fields["attacker_alliance"_k].text(); }
    std::string defender_empire() const { return _fields["defender_empire"_k].text(); }
    Value attacker_tile() const { return _fields["attacker_tile"_k]; }
    Value defender_tile() const { return _fields["defender_tile"_k]; }
    int defender_province_id() const { return _fields["defender_province_id"_k].integer(); }
    double defender_user_id() const { return _fields["defender_user_id"_k].number(); }
    double defender_empire_id() const { return _fields["defender_empire_id"_k].number(); }
    Value defender_city_id() const { return _fields["defender_city_id"_k]; }
    /// The home province of the rally's leader.
    int attacker_home_province_id() const { return _fields["attacker_home_province_id"_k].integer(); }
    double defender_wonder_alliance_id() const { return _fields["defender_wonder_alliance_id"_k].number(); }
    const Counts& cur_counts() const { return _curCounts; }
    const Counts& max_counts() const { return _maxCounts; }

    /// The places, the first at index 0.
    const std::vector<Ref<AllianceWarSlot>>& getSlots() const { return _slots; }
    /// The slot of an id, placing an id not seen before. Absent where a rally has no place left for it.
    Ref<AllianceWarSlot> getSlotById(const Value& slotId);
    /// The slot of an id already placed, or absent.
    Ref<AllianceWarSlot> findSlotById(const Value& slotId) const;
    int getNumUnlockedSlots() const;
    Ref<AllianceWarSlot> getEmpireSlot(const Fields& empire) const;
    bool hasAssignedSlot(double userId) const;
    bool hasSlotOfEmpireName(std::string_view name) const;

    double getTotalTime() const;
    double getRemainingTime() const;
    double getTimerProgress() const;
    std::string getTimerString() const;
    std::string getStatusString() const;

    bool inRallyState() const;
    bool isGroupWar() const { return war_group_type() == WarTypeAllianceGroup; }
    bool isNormalWarType() const;
    bool isCityTargettingWarType() const;
    bool isAllianceTargettingWarType() const;
    bool isWonderTargettingWarType() const;
    bool isWonderWarType() const { return isWonderTargettingWarType(); }
    bool isLineupWarType() const;
    bool isSuperEncampWarType() const { return IsSuperEncampWarType(type()); }
    bool isRuinControlPointWarType() const { return type() == kAllianceWarTypeControlPoint; }
    bool isPveCityWarType() const { return type() == kAllianceWarTypePveCity; }
    bool isEmpireTileExpansionWarType() const { return type() == kAllianceWarTypeEmpireTileExpansion; }
    CancelRequest getCancelReqeustParams() const;

    bool isOwned() const;
    bool isLeader() const;
    Ref<AllianceWarSlot> getAttackLeaderSlot() const;
    Bonuses getRallyBenefits() const;
    Bonuses getHeroBenefits() const;
    std::optional<SlotCost> getCostBySlotCount(int count) const;
    std::optional<SlotCost> getNextSlotUnlockCost() const;
    std::string getTargetName() const;
    std::string getDefenderTileCooordString() const;

    /// A fraction of the phase's length by which the rally may march early.
    double attackNowBonus() const;
    double attackNowAvailableIn() const;
    bool attackNowTimeOk() const { return attackNowAvailableIn() <= 0; }
    /// Sends the rally now, or says why it cannot go yet.
    void attackNow(std::function<void()> onSuccess = {}, const Ref<rml::Element>& button = {});
    void attackNowOk(std::function<void()> onSuccess = {}, const Ref<rml::Element>& button = {});

    Value getField(Key key) const override;

private:
    void post(std::string_view name, Value values = Value::map());
    /// An empty place of this war.
    Ref<AllianceWarSlot> createEmptySlotData(const Value& slotId, int status) const;
    void collapseAfter(int position);

    std::string _warKey;
    int _allianceId = 0;
    int _warId = 0;
    Value _fields = Value::map();
    Counts _curCounts;
    Counts _maxCounts;
    double _startTime = 0;
    std::vector<Ref<AllianceWarSlot>> _slots;
    /// Slot id as text to its place, counted from 1.
    std::map<std::string, int, std::less<>> _map;
    int _slotCount = 0;
    Lifetime _lifetime;
};

} // namespace veldrane
