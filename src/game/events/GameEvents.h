#pragma once

#include "game/events/GameEventRecord.h"
#include "game/events/GameEventTypes.h"

#include <functional>
#include <optional>

namespace veldrane {

class EventCategory;

/// A timed event of the first generation: solo, alliance and kingdom events, markets, lotteries and the like.
class GameEvents final : public SyncedRecord<GameEvents, GameEventRecord> {
public:
    static constexpr int kIsSoloEvent = 0;
    static constexpr int kIsAllianceEvent = 1;
    static constexpr int kIsProvinceEvent = 2;
    static constexpr int kIsInfernoSoloEvent = 3;
    static constexpr int kIsBattleArenaSoloEvent = 4;
    static constexpr int kIsBattleArenaInfernoSoloEvent = 5;
    static constexpr int kIsPVEBossSoloEvent = 8;
    static constexpr int kIsMarketEvent = 9;
    static constexpr int kIsLotteryEvent = 10;
    static constexpr int kIsCityMarketEvent = 11;
    static constexpr int kIsTreasureKingdomSoloEvent = 12;
    static constexpr int kIsTreasureKingdomInfernoSoloEvent = 13;
    static constexpr int kIsMultiplierChestEvent = 15;

    static constexpr std::string_view kEventTypeSolo = "solo";
    static constexpr std::string_view kEventTypeAlliance = "alliance";
    static constexpr std::string_view kEventTypeAllianceCity = "alliance_city";
    static constexpr std::string_view kEventTypeProvince = "province";
    static constexpr std::string_view kEventTypeInfernoSolo = "inferno_solo";
    static constexpr std::string_view kEventTypeBattleArenaSolo = "battlearena_solo";
    static constexpr std::string_view kEventTypeBattleArenaInfernoSolo = "battlearena_inferno_solo";
    static constexpr std::string_view kEventTypeDungeonSolo = "dungeon_solo";
    static constexpr std::string_view kEventTypePVEBossSolo = "pveboss_solo";
    static constexpr std::string_view kEventTypeMarket = "market";
    static constexpr std::string_view kEventTypeLottery = "lottery";
    static constexpr std::string_view kEventTypeCityMarket = "city_market";
    static constexpr std::string_view kEventTypeTreasureKingdomSolo = "treasure_kingdom_solo";
    static constexpr std::string_view kEventTypeTreasureKingdomInfernoSolo = "treasure_kingdom_inferno_solo";
    static constexpr std::string_view kEventTypeMultiplierChest = "multiplier_chest";

    static constexpr int kSoloEventComponent = GameEventTypes::kSoloEventComponent;
    static constexpr int kAllianceEventComponent = GameEventTypes::kAllianceEventComponent;
    static constexpr int kProvinceEventComponent = GameEventTypes::kProvinceEventComponent;

    static constexpr int kDifficultyNone = 0;
    static constexpr int kDifficultyEasy = 1;
    static constexpr int kDifficultyMedium = 2;
    static constexpr int kDifficultyHard = 3;
    static constexpr int kDifficultyInferno = 4;

    static constexpr int kGameEventsVisible = 0;
    static constexpr int kGameEventsActive = 1;
    static constexpr int kGameEventsEnd = 2;
    static constexpr int kNoStatus = -1;

    static constexpr int kClientInvisible = 0;
    static constexpr int kClientVisible = 1;
    static constexpr int kIsGlobalEvent = 1;
    static constexpr int kOneWayInvaderTeamId = 1;

    static constexpr std::string_view longBannerDefault = "event_banner_any.png";
    static constexpr std::string_view shortBannerDefault = "events_any_icon.png";

    static constexpr std::string_view kGameEventTimerExpiredNotification = "GameEventTimerExpiredNotification";
    static constexpr std::string_view kGameEventsUpdatedNotification = "GameEventsUpdatedNotification";
    static constexpr std::string_view kGameEventsStatusNotification = "GameEventsStatusNotification";
    static constexpr std::string_view TIER_N_UNLOCK_EVENT = "EVENT_SECRET_TIER_N_UNLOCK";
    static constexpr std::string_view kRtePayout = "GAME_EVENT_PAYOUT";

    using List = std::vector<Ref<GameEvents>>;
    /// The active events of every named type, in the order of the type table. Refilled by each lookup.
    struct ActiveEvents {
        std::array<List, GameEventTypes::kTypes.size()> lists;

        /// Null for a name that is no type.
        const List* byName(std::string_view typeName) const;
    };

    struct Visible {
        List events;
        /// Until the next one shows; none when nothing is waiting.
        std::optional<double> countdown;
    };

    using ReplyCallback = std::function<void(const Value&)>;

    /// Events that have not ended, are enabled and belong to the province, earliest start first. Every list is
    /// emptied by the next lookup of any caller: copy what you keep.
    static const List& getActiveEvents(std::string_view typeName, std::optional<int> provinceId = {});
    static const ActiveEvents& getActiveEvents(std::optional<int> provinceId = {});
    static Ref<GameEvents> getFirstEventByType(std::string_view typeName, std::optional<int> provinceId = {});
    /// That first event, only while it runs strictly between its start and end.
    static Ref<GameEvents> getFirstActiveEventByType(std::string_view typeName, std::optional<int> provinceId = {});
    /// Of one type, or of every type when the name is empty.
    static Visible GetVisibleEventOrCountdown(std::string_view typeName = {});
    /// The province of the player's current city.
    static std::optional<int> GetEventProvinceID();
    /// Empty for an id without a name.
    static std::string_view getTypeName(int typeId);
    static int getComponentFromType(std::optional<int> typeId);
    static bool isSoloComponent(std::optional<int> typeId) {
        return getComponentFromType(typeId) == kSoloEventComponent;
    }
    /// "battlearena_inferno_solo" gives "inferno_solo", "battlearena_3" gives "3"; other texts stay.
    static std::string getIDFromType(std::string_view typeText);
    static bool HasVisibleIcon(const GameEvents& event);

    /// The event icon of the heads-up display.
    static void showEventIcons();
    static void hideEventIcons();
    /// The list of the events of that province.
    static void openEventListPage(const Value& provinceInfo);

    // Kingdom events.
    static bool isAgainst(int firstProvinceId, int secondProvinceId);
    /// From the first province into the second.
    static bool canTeleport(int firstProvinceId, int secondProvinceId);
    static bool DoesProvinceHaveActiveEvent(int provinceId, std::string_view typeName);
    static bool IsOneWayInvaderTeam(int teamId) { return teamId == kOneWayInvaderTeamId; }
    static bool canTransferKingship();

    int event_id() const { return integer("event_id"_k); }
    int getEventId() const override { return event_id(); }
    int getEventType() const override { return event_type(); }
    int event_type() const { return integer("event_type"_k); }
    double first_visible() const { return number("first_visible"_k); }
    double start_time() const { return number("start_time"_k); }
    double end_time() const { return number("end_time"_k); }
    /// 0 for a province without a side, or outside the event.
    int teamOf(int provinceId) const;
    bool isInProvince(int provinceId) const;

    double getStartTime() const override { return start_time(); }
    double getEndTime() const override { return end_time(); }
    double getVisibleTime() const override { return first_visible(); }
    bool isRunning() const override;
    bool isVisible() const override;
    bool isVisiblePending() const;
    bool isPending() const override;
    bool isEnded() const override;
    bool isClientVisible() const override;
    bool isGlobalEvent() const override { return integer("is_global_event"_k) == kIsGlobalEvent; }
    int getDifficulty() const override { return integer("difficulty"_k); }
    bool isInferno() const override { return getDifficulty() >= kDifficultyInferno; }
    bool isTeamEvent() const { return number("is_team_event"_k) > 0; }
    bool isHoldWonderEvent() const { return event_type() == kIsBattleArenaSoloEvent; }
    bool isTreasureKingdomSoloEvent() const { return event_type() == kIsTreasureKingdomSoloEvent; }
    bool isOneWayTeleport() const { return number("is_one_way_teleport"_k) > 0; }
    bool isArenaEvent() const;
    std::string getEventTypeName() override;
    /// Empty when the icon set has none for the event's icon type.
    std::string getIconWithEventType() const override;
    std::string getDefaultKeyWithEventType() const override;
    double getCurrentUserScore() const override;
    double getInfernoBarScore() const override { return getCurrentUserScore(); }
    Value getMultiplier() const { return field("multiplier"_k); }
    Value getMultiplierStartTime() const { return field("multiplier_start_time"_k); }
    Value getMultiplierEndTime() const { return field("multiplier_end_time"_k); }
    int getEventsVersion() const override { return 1; }
    bool isMaxTierUnlocked() const override { return false; }
    double getCurrentProvinceScore() const override { return 0; }
    std::optional<int> getTheme(std::string_view /*themeType*/) const { return std::nullopt; }

    // The look that the event's category gives it.
    const EventCategory* getCategory();
    std::optional<std::string> getHeadingName() override;
    void loadDisplayName(UIDocument* document, const TextCallback& callback,
                         const ErrorCallback& onError = {}) override;
    void loadIcon(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError = {}) override;
    void loadBannerImage(UIDocument* document, const TextCallback& callback,
                         const ErrorCallback& onError = {}) override;
    void loadItemOverlayBannerImage(UIDocument* document, const MarkupCallback& callback,
                                    const ErrorCallback& onError = {});
    void loadItemOverlayShortBannerImage(UIDocument* document, const MarkupCallback& callback,
                                         const ErrorCallback& onError = {});
    /// The server's, else those of the filter groups that take the event's type by default.
    Value getFilterGroupIds() const;
    bool passesFilterGroup(const Value& filterIds) const;

    // Details, scores and payouts, fetched on demand.
    void fetchDetails(UIDocument* document, std::function<void()> callback, ErrorCallback onError) override;
    static void getEventInformation(UIDocument* document, const Ref<GameEvents>& event, std::function<void()> callback,
                                    ErrorCallback onError);
    static void getAllEventLBPayouts(UIDocument* document, int eventId, int componentType, ReplyCallback callback,
                                     ErrorCallback onError);
    static void getEventHistory(UIDocument* document, int eventType, int provinceId, ReplyCallback callback,
                                ErrorCallback onError);
    static void getEventHistoryCountForCategory(UIDocument* document, ReplyCallback callback, ErrorCallback onError);
    static void getEventHistoryForCategory(UIDocument* document, std::string_view category, ReplyCallback callback,
                                           ErrorCallback onError);
    using TopMembersListener = std::function<void(GameEvents&)>;
    /// Told when new top members arrive; the result takes the listener off again.
    Connection onTopMemberParticipants(TopMembersListener listener);
    /// The details as the server sent them; absent until they came.
    Value details() const { return field("resp"_k); }
    Value getPrizes(std::string_view tierType = {}) const override;
    Value getTopLeaderboardPrizes(std::string_view tierType = {}) const override;
    Value getActions(std::string_view tierType = {}) const override;
    double getCurrentUserScoreWithMap(std::string_view tierType = {}) const override;
    Value getCurrentUserScoresPerAction() const override;
    /// The points that the player has for one scoring action, whose rule may end in a colon and a number.
    static double GetCurrentUserScoreForAction(const GameEventRecord& event, const Value& action);
    static std::string formatPlacementTitle(std::string_view eventTypeName, int lowPlacement, int highPlacement,
                                            std::string_view messageKey, int prizeTier, bool prizeNameOnly);
    static std::string getPrizeTierName(std::string_view eventTypeName, std::string_view messageKey, int prizeTier);
    /// Listens for the server's payouts, once for the session.
    static void Listen();
    static void OnRTE(const std::string& name, const Value& payload);
    static void ShowPayoutPopup(Value data);
    static constexpr std::string_view kPrizesPopup = "gameeventsv2_prizes_popup.rml";

    /// The text form for logs.
    std::string describe() const;

private:
    bool _update(const Delta& what) override;
    void _onPrediction() override;

    static ActiveEvents& fillActive(const GameEventTypes::Type* only, bool every, std::optional<int> provinceId);
    void schedulePredictionAndPostNotification();
    void refreshPages();
    /// The category in lower case, and the part of it before the first underscore; empty without a category.
    std::string categoryPrefix();
    void loadImage(Key kind, std::string_view fallback, const TextCallback& callback);
    /// The event id with what makes the details differ: the stronghold level, or the alliance.
    std::string detailsKey() const;
    std::string_view iconView() const;

    Signal<GameEvents&> _topMembers;
};

/// The player's share of an event, under the event's key.
class GameEventParticipant final : public SyncedRecord<GameEventParticipant> {
public:
    double score() const { return number("score"_k); }
    Value score_per_action() const { return field("score_per_action"_k); }
};

} // namespace veldrane
