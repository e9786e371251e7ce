#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "framework/core/Promise.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

/// One gift that an alliance or an alliance group awarded the player. The kinds differ only in their wire names, so
/// each kind is a class of its own with state of its own: `EmpireAllianceGift` and `EmpireAllianceGroupGift`.
class EmpireGift : public Object {
public:
    static constexpr int kEmpireGiftStatusInactive = 0;
    static constexpr int kEmpireGiftStatusActive = 1;
    static constexpr int kEmpireGiftStatusRedeemed = 2;
    static constexpr int kEmpireGiftStatusExpired = 3;

    using GiftMap = std::map<std::string, Ref<EmpireGift>, std::less<>>;

    /// "group id.awarded gift id".
    static std::string GetKey(const Value& groupId, const Value& awardedGiftId);

    const Value& getGroupId() const { return _groupId; }
    const Value& getAwardedGiftId() const { return _awardedGiftId; }
    const Value& getTier() const { return _tier; }
    const Value& getGiftContents() const { return _giftContents; }
    const Value& getGiftPoints() const { return _giftPoints; }
    int getStatus() const { return _status.integer(); }
    void setStatus(int status) { _status = status; }
    double getExpires() const { return _expires.number(); }
    std::string key() const { return GetKey(_groupId, _awardedGiftId); }
    /// One debug line of the seven fields.
    std::string toString() const;

    Value getField(Key key) const override;

protected:
    /// A gift from the server's raw gift, under the kind's names of the first two fields.
    EmpireGift(const Value& raw, Key groupKey, Key giftKey);

private:
    Value _groupId;
    Value _awardedGiftId;
    Value _tier;
    Value _giftContents;
    Value _giftPoints;
    Value _status;
    Value _expires;
};

/// The names of one kind of gift on the wire and in the notifications.
struct GiftKind {
    std::string_view openAction;
    std::string_view clearAction;
    std::string_view openAllAction;
    std::string_view syncAction;
    std::string_view errorNotification;
    std::string_view clearNotification;
    std::string_view openAllNotification;
    std::string_view openedNotification;
    std::string_view openAllFeatureGate;
    std::string_view readyEvent;
    std::string_view createdEvent;
    /// Open-all is refused while the city holds a special event.
    bool checksSpecialEvent = false;
};

/// What both kinds do with their own list and sync flags.
class GiftList {
public:
    explicit GiftList(const GiftKind& kind) : _kind(kind) {}

    EmpireGift::GiftMap all_non_inactive;
    bool _sync_in_progress = false;
    bool _sync_waiting = false;
    bool rteObserverAdded = false;

    /// False when a sync is already on its way.
    bool SyncGifts();
    void SyncComplete();
    /// The observer of the kind's events, once its first gift is built.
    void ensureObserver();
    void ProcessRte(std::string_view event);
    void store(const Ref<EmpireGift>& gift, bool replace);
    void applyRawGift(const Ref<EmpireGift>& gift);
    void ClearNonActiveGifts();
    void OnError(int index);
    void OnGiftOpened(const Value& response, const Ref<EmpireGift>& gift);
    void OnClearGift(const Value& response, const Ref<EmpireGift>& gift);
    /// Whether more batches are due, and their parameters.
    static std::pair<bool, Value> OpenAllGiftsResponse(const Value& response);
    /// False when another batch runs.
    /// `done` hears whether any batch was answered; a batch that failed before its first answer opened nothing.
    bool OpenAllGifts(std::function<Ref<EmpireGift>(const Value&)> build, std::function<void(bool opened)> done);

private:
    const GiftKind& _kind;
    Connections _observers;
    /// Keeps the answers of the list's requests from reaching a list that has gone.
    Lifetime _lifetime;
};

/// What the two kinds of gift share as classes: their list, reached through the kind's `State`.
template <class Self> class EmpireGiftOf : public EmpireGift {
public:
    using EmpireGift::EmpireGift;

    static bool SyncGifts() { return Self::State().SyncGifts(); }
    static const GiftMap& GetAllNonInactive() { return Self::State().all_non_inactive; }
    static void SetAllNonInactive(GiftMap gifts) { Self::State().all_non_inactive = std::move(gifts); }
    static void LoadRawGifts(const Value& list) {
        for (const Value& raw : list.items())
            LoadRawGift(raw);
    }
    static Ref<Self> LoadRawGift(const Value& raw) {
        Ref<Self> gift = make<Self>(raw);
        Self::State().applyRawGift(gift);
        return gift;
    }
    static void ClearNonActiveGifts() { Self::State().ClearNonActiveGifts(); }
    static void ClearAll() { Self::State().all_non_inactive.clear(); }
};

class EmpireAllianceGift final : public EmpireGiftOf<EmpireAllianceGift> {
public:
    static const GiftKind Kind;

    explicit EmpireAllianceGift(const Value& raw);

    static void OpenGift(const Value& groupId, const Value& awardedGiftId, int index);
    static void ClearGift(const Value& groupId, const Value& awardedGiftId, int index);
    /// Alliance gifts have no clear-all.
    static void ClearAllGifts(int index);
    static void OpenAllGifts();
    static GiftList& State();
};

class EmpireAllianceGroupGift final : public EmpireGiftOf<EmpireAllianceGroupGift> {
public:
    static const GiftKind Kind;

    explicit EmpireAllianceGroupGift(const Value& raw);

    static Promise<Ref<EmpireAllianceGroupGift>> OpenGift(const Value& groupId, const Value& awardedGiftId, int index);
    static Promise<Value> ClearGift(const Value& groupId, const Value& awardedGiftId, int index);
    static Promise<Value> ClearAllGifts(int index);
    /// Rejected when another batch runs, since then nothing is sent.
    static Promise<> OpenAllGifts();
    static GiftList& State();
};

/// This deployment's gifts page.
namespace AllianceGiftsVariant {
inline constexpr int MIN_CITY_MA_GIFT_LEVEL = 35;
} // namespace AllianceGiftsVariant

} // namespace veldrane
