#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

class EmpireSubscription;
class EmpireNpuSubscriptionGift;

/// One day's payout as the daily-login screens show it.
struct PayoutDisplay {
    std::string name;
    int id = 0;
    int index = 0;
    bool collected = false;
    double worth = 0;
    /// Empty when the item has none.
    std::string image;
    std::string uid;
    std::optional<std::string> bg_image;

    Value toValue() const;
};

/// A period's payouts in day order.
struct ProcessedPayouts {
    int current_index = 0;
    std::vector<PayoutDisplay> payout_data;
    std::map<int, PayoutDisplay> payout_data_index;
    std::optional<PayoutDisplay> streak_data;
    std::optional<PayoutDisplay> next_payout;

    const PayoutDisplay* at(int index) const;
};

/// Lets the subscription screens follow the player's subscription and gift records from the moment they are synced,
/// even when another record takes over, and gives them the tests and payout lists that they show.
class SubscriptionViewController final : public LegacyBaseController<SubscriptionViewController> {
public:
    using SubsListener = std::function<void(EmpireSubscription&)>;
    using NpuListener = std::function<void(EmpireNpuSubscriptionGift&)>;
    using AllReadyListener = std::function<void(EmpireSubscription&, EmpireNpuSubscriptionGift&)>;
    /// A listener's handle, for taking it off again.
    using Token = std::uint64_t;

    /// Set by the screen that shows the renewal reminder.
    bool subs_reminder_shown = false;

    /// Called once the record is known, and after each of its updates.
    Token registerListener(SubsListener listener);
    void unregister(Token token);
    Token registerNpu(NpuListener listener);
    void unregisterNpu(Token token);
    Token addAllReady(AllReadyListener listener);
    void removeAllReady(Token token);
    /// For when the synced records may have been replaced.
    void tryRelinkAll();

    const Ref<EmpireSubscription>& heldSubscription() const { return _subs.held; }

    static bool SubscriptionActive(const EmpireSubscription* subscription);
    static bool ReadyCollect(const EmpireSubscription* subscription, const EmpireNpuSubscriptionGift* gift);
    static std::string CurrentIndexText(const EmpireSubscription* subscription);
    static double NextActionTs(const EmpireSubscription* subscription, const EmpireNpuSubscriptionGift* gift);
    static bool NeedsReminder(const EmpireSubscription* subscription);
    static ProcessedPayouts ProcessPayouts(const Value& period);
    static std::vector<ProcessedPayouts> ProcessAllPayouts(const Value& allPayouts);

private:
    template <class Record> struct Group {
        using Listener = std::function<void(Record&)>;
        Ref<Record> held;
        std::vector<std::pair<Token, Listener>> pending;
        std::vector<std::pair<Token, Listener>> listeners;
        std::vector<Connection> connections;
    };

    void init() override;
    void setupSubscription(const Ref<EmpireSubscription>& subscription);
    void setupGift(const Ref<EmpireNpuSubscriptionGift>& gift);
    template <class Record> void attachAll(Group<Record>& group);
    void allReady();

    Group<EmpireSubscription> _subs;
    Group<EmpireNpuSubscriptionGift> _npu;
    std::vector<std::pair<Token, AllReadyListener>> _pendingAllReady;
    Token _nextToken = 1;
    Connections _classListeners;
};

} // namespace veldrane
