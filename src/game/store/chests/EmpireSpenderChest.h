#pragma once

#include "framework/data/SyncedData.h"
#include "framework/net/NetRequest.h"

#include <functional>
#include <map>

namespace veldrane {

class StaticData;

/// A window of time in which the premium currency that the player gains fills a chain of chests.
class ChestSpenderSchedule final : public SyncedRecord<ChestSpenderSchedule> {
public:
    static constexpr std::string_view kStart = "Start";
    static constexpr std::string_view kEnd = "End";
    static constexpr std::string_view kStatusChangeNotification = "StatusChange";

    int id() const { return Value(key()).integer(); }
    double start_ts() const { return number("start_ts"_k); }
    double end_ts() const { return number("end_ts"_k); }
    std::optional<int> theme_id() const { return optionalInteger("theme_id"_k); }
    bool isRunning(double now) const { return start_ts() <= now && now < end_ts(); }

    /// Every schedule that an update reached since the client started, by id; none is ever taken out.
    static const std::map<int, Ref<ChestSpenderSchedule>>& all_running();
    /// One schedule running now, or null.
    static Ref<ChestSpenderSchedule> GetRunningSchedule();
    static std::map<int, Ref<ChestSpenderSchedule>> GetAllRunningSchedules();
    /// With no test of time; null when no update of it came.
    static Ref<ChestSpenderSchedule> GetRunningScheduleById(const Value& scheduleId);
    /// A `SpenderTemplateTheme` row, or null.
    static const StaticData* GetTheme(const Value& scheduleId);

    void schedulePrediction(double time);
    void sendNotification(std::string_view status);

private:
    bool _update(const Delta& what) override;
    void _onPrediction() override;
};

/// The player's chain of chests in one schedule. The server alone moves it on.
class EmpireSpenderChest final : public SyncedRecord<EmpireSpenderChest> {
public:
    int schedule_id() const { return integer("schedule_id"_k); }
    /// The chest that can be redeemed next; those below it are redeemed.
    int chest_id() const { return integer("chest_id"_k); }
    /// What was gained from the current chest on; it rolls over into the later ones.
    double spent_gold() const { return number("spent_gold"_k); }
    bool finished_schedule() const { return flag("finished_schedule"_k); }
    std::optional<int> theme_id() const { return optionalInteger("theme_id"_k); }
    double end_ts() const { return number("end_ts"_k); }
    /// Chest n's node, counted from 1; one that does not exist() when there is none.
    Fields node(int n) const;

    static const std::map<int, Ref<EmpireSpenderChest>>& GetAllSpenderChests();
    static Ref<EmpireSpenderChest> GetSpenderChestByScheduleId(const Value& scheduleId);
    static Ref<EmpireSpenderChest> GetSpenderChest();
    static const StaticData* GetTheme(const Value& scheduleId);

    /// A list of maps from uid to amount, in the order shown.
    static Value GetContents(const Value& scheduleId, int n);
    static std::string GetName(const Value& scheduleId, int n);
    static double GetUnlockValue(const Value& scheduleId, int n);
    static std::string GetCurrencyUid(const Value& scheduleId, int n);
    static std::string GetUnlockImage(std::string_view currencyUid);
    /// Localised.
    static std::string GetCurrencyName(std::string_view currencyUid);
    /// What counts towards chest n; nothing when there is no such chest.
    static std::optional<double> GetAmountSpent(const Value& scheduleId, int n);
    static int GetTotalChests(const Value& scheduleId);
    static bool IsUnlocked(const Value& scheduleId, int n);
    /// The current chest is unlocked and waits to be redeemed.
    static bool IsChestUnlocked(const Value& scheduleId);
    static bool IsFirstLocked(const Value& scheduleId, int n);
    /// The end to show; 0 while no schedule runs.
    static double GetEndTs(const Value& scheduleId);
    static bool HasExpired(const Value& scheduleId);
    static bool ShowChestPages(const Value& scheduleId);
    static Ref<EmpireSpenderChest> GetFirstUnlocked();
    static bool IsAnyUnlocked() { return bool(GetFirstUnlocked()); }
    static Ref<EmpireSpenderChest> GetFirstAvailable();
    static bool IsAnyAvailable() { return bool(GetFirstAvailable()); }
    /// A running schedule has no chain yet.
    static bool NeedsSynch();

    /// Calls back after an error too.
    static void RequestNewSynch(std::function<void()> callback);
    /// Asks the server to bring the schedules, chains and streak up to date.
    static void AutoNewSynch();
    /// The callback runs on success only.
    static void Redeem(const Value& scheduleId, std::function<void()> callback);

private:
    bool _update(const Delta& what) override;
};

/// Contents offered on top of a chain's chests for a while; it is locked into the chest that unlocks meanwhile.
class EmpireSpenderDynamic final : public SyncedRecord<EmpireSpenderDynamic> {
public:
    int schedule_id() const { return keyInteger(0); }
    int unlock_chest_id() const { return integer("unlock_chest_id"_k); }
    std::optional<double> start_ts() const { return optionalNumber("start_ts"_k); }
    std::optional<double> end_ts() const { return optionalNumber("end_ts"_k); }

    /// The bonus shown for a schedule, or null.
    static Ref<EmpireSpenderDynamic> current(const Value& scheduleId);
    static bool IsAvailable(const Value& scheduleId);
    static bool NeedsSynch(const Value& scheduleId) { return !IsAvailable(scheduleId); }
    static double GetEndTs(const Value& scheduleId);
    /// The bonus locked into chest n, or null.
    static Ref<EmpireSpenderDynamic> GetValidChest(const Value& scheduleId, int n);
    static Value GetContents(const Value& scheduleId, int n);
    static Value GetName(const Value& scheduleId, int n);
    static Value GetImage(const Value& scheduleId, int n);

private:
    bool _update(const Delta& what) override;
};

namespace EmpireSpenderChestHelper {

inline constexpr int REDEEMED = 1;
inline constexpr int UNLOCKED = 2;
inline constexpr int LOCKED = 3;
inline constexpr int EXPIRED = 4;

/// `redeemable` is the chain's `chest_id`; `schedule` what GetRunningSchedule gave.
int GetSpenderChestStatus(int redeemable, int n, const Ref<ChestSpenderSchedule>& schedule, const Value& scheduleId);

} // namespace EmpireSpenderChestHelper

} // namespace veldrane
