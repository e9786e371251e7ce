#pragma once

#include "base/Markup.h"
#include "framework/data/SyncedData.h"
#include "game/events/GameEventTypes.h"

#include <functional>
#include <optional>

namespace veldrane {

class EventCategory;
namespace rml {
class Document;
}
using UIDocument = rml::Document;

/// A timed event of the first generation: solo, alliance and kingdom events, markets, lotteries and the like.
class GameEvents final : public SyncedRecord<GameEvents> {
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
    static constexpr std::string_view kPayoutEvent = "GAME_EVENT_PAYOUT";

    /// Whether this deployment has arena events of their own types.
    static constexpr bool is_supporting_arena_event = false;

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

    using TextCallback = std::function<void(const std::string&)>;
    using MarkupCallback = std::function<void(const Markup&)>;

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
    int event_type() const { return integer("event_type"_k); }
    double first_visible() const { return number("first_visible"_k); }
    double start_time() const { return number("start_time"_k); }
    double end_time() const { return number("end_time"_k); }
    /// 0 for a province without a side, or outside the event.
    int teamOf(int provinceId) const;
    bool isInProvince(int provinceId) const;

    double getStartTime() const { return start_time(); }
    double getEndTime() const { return end_time(); }
    double getVisibleTime() const { return first_visible(); }
    bool isRunning() const;
    bool isVisible() const;
    bool isVisiblePending() const;
    bool isPending() const;
    bool isEnded() const;
    bool isClientVisible() const;
    bool isGlobalEvent() const { return integer("is_global_event"_k) == kIsGlobalEvent; }
    int getDifficulty() const { return integer("difficulty"_k); }
    bool isInferno() const { return getDifficulty() >= kDifficultyInferno; }
    bool isTeamEvent() const { return number("is_team_event"_k) > 0; }
    bool isHoldWonderEvent() const { return event_type() == kIsBattleArenaSoloEvent; }
    bool isTreasureKingdomSoloEvent() const { return event_type() == kIsTreasureKingdomSoloEvent; }
    bool isOneWayTeleport() const { return number("is_one_way_teleport"_k) > 0; }
    bool isArenaEvent() const;
    std::string getEventTypeName();
    /// Empty when the icon set has none for the event's icon type.
    std::string getIconWithEventType() const;
    std::string getDefaultKeyWithEventType() const;
    double getCountdownTime() const;
    std::string getCountdownText() const;
    double getCurrentUserScore() const;
    double getInfernoBarScore() const { return getCurrentUserScore(); }
    Value getMultiplier() const { return field("multiplier"_k); }
    Value getMultiplierStartTime() const { return field("multiplier_start_time"_k); }
    Value getMultiplierEndTime() const { return field("multiplier_end_time"_k); }
    int getEventsVersion() const { return 1; }
    bool isMaxTierUnlocked() const { return false; }
    double getCurrentProvinceScore() const { return 0; }
    std::optional<int> getTheme(std::string_view /*themeType*/) const { return std::nullopt; }

    // The look that the event's category gives it.
    const EventCategory* getCategory();
    std::optional<std::string> getHeadingName();
    void loadDisplayName(UIDocument* document, const TextCallback& callback, const std::function<void()>& onError = {});
    void loadIcon(UIDocument* document, const TextCallback& callback, const std::function<void()>& onError = {});
    void loadBannerImage(UIDocument* document, const TextCallback& callback, const std::function<void()>& onError = {});
    void loadItemOverlayBannerImage(UIDocument* document, const MarkupCallback& callback,
                                    const std::function<void()>& onError = {});
    void loadItemOverlayShortBannerImage(UIDocument* document, const MarkupCallback& callback,
                                         const std::function<void()>& onError = {});
    /// The server's, else those of the filter groups that take the event's type by default.
    Value getFilterGroupIds() const;
    bool passesFilterGroup(const Value& filterIds) const;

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
};

/// The player's share of an event, under the event's key.
class GameEventParticipant final : public SyncedRecord<GameEventParticipant> {
public:
    double score() const { return number("score"_k); }
    Value score_per_action() const { return field("score_per_action"_k); }
};

} // namespace veldrane
