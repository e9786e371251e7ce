#pragma once

#include "game/events/GameEventRecord.h"

#include <optional>
#include <vector>

namespace veldrane {

class EventCategory;

/// An event of the second generation, which counts for the player only once the server has matched the player to one
/// of its profiles. Until then every look-up but `GetAll` hides it, and the look-ups ask for the match.
class GameEventSolo final : public SyncedRecord<GameEventSolo, GameEventRecord> {
public:
    static constexpr std::string_view kThemePrizeCave = "p";
    static constexpr std::string_view kThemeProvinceMilestone = "m";
    static constexpr std::string_view kThemeHeroSummon = "h";

    static constexpr int kMatchedProfileUndecided = 0;
    static constexpr int kMatchedProfileNotFound = 1;
    static constexpr int kMatchedProfileFound = 2;
    static constexpr std::string_view kCategoryNotFound = "CATEGORY_NOT_FOUND";

    /// Seconds during which fetched scores count as fresh.
    static constexpr double FETCH_CACHE_TTL = 5;
    /// The tiers that every player sees, as the server's policy has it.
    static constexpr int LEGACY_PUBLIC_TIERS = 3;
    /// After a failed category request, the seconds before the event is asked again.
    static constexpr double kCategoryRetrySeconds = 60;

    using List = std::vector<Ref<GameEventSolo>>;

    /// Only an event whose profile is found.
    static Ref<GameEventSolo> Get(std::string_view id);
    /// The matched events, in the province when one is given, by visible, start and end time. Asks for the match of
    /// visible undecided events, after a random delay of up to `latency` seconds.
    static List GetAllSorted(std::optional<int> provinceId = {}, double latency = 0);
    static List GetRunningEvents(std::optional<int> provinceId = {}, double latency = 0);
    /// Visible and shown on the client.
    static List GetVisibleEvents(std::optional<int> provinceId = {}, double latency = 0);
    /// Those of that type that run now, in the province, by default that of the current city.
    static List GetVisibleEventsOfType(std::optional<int> typeId, std::optional<int> provinceId = {},
                                       double latency = 0);
    /// Until the nearest visible time that has not passed, over every province.
    static std::optional<double> GetNextVisibleEventCountdown(double latency = 0);
    static Ref<GameEventSolo> GetFirstVisibleEvent(std::optional<int> typeId, std::optional<int> provinceId = {},
                                                   double latency = 0);
    static Ref<GameEventSolo> GetFirstRunningEvent(std::optional<int> typeId, std::optional<int> provinceId = {},
                                                   double latency = 0);
    static Ref<GameEventSolo> GetFirstEvent(std::optional<int> typeId, std::optional<int> provinceId = {},
                                            double latency = 0);
    /// Tells the screens that the event changed.
    static void RefreshPages(const std::string& eventId);

    struct TierUnlock {
        bool handled = false;
        double endTime = 0;
    };
    /// A secret tier unlocked: `event_id` and `tier`.
    static TierUnlock ProcessTierNUnlockedRte(const Value& eventInfo);

    int event_id() const;
    int getEventId() const override { return event_id(); }
    int event_type() const { return integer("event_type"_k); }
    int getEventType() const override { return event_type(); }
    int getEventsVersion() const override { return 2; }
    double visible_ts() const { return number("visible_ts"_k); }
    double start_ts() const { return number("start_ts"_k); }
    double end_ts() const { return number("end_ts"_k); }

    double getStartTime() const override { return start_ts(); }
    double getEndTime() const override { return end_ts(); }
    double getVisibleTime() const override { return visible_ts(); }
    bool isVisible() const override;
    bool isRunning() const override;
    bool isPending() const override;
    bool isEnded() const override;
    bool isVisiblePending() const;
    bool isClientVisible() const override;
    /// Whether the delta moves one of the event's times.
    bool isDataChangeValid(const Fields& delta) const;

    std::string getEventTypeName() override;
    int getDifficulty() const override { return integer("difficulty"_k); }
    bool isInferno() const override { return getDifficulty() >= 4; }
    bool isGlobalEvent() const override { return integer("is_global"_k) == 1; }
    bool isTeamEvent() const { return number("is_team_event"_k) > 0; }
    bool isArenaEvent() const { return false; }
    bool isHoldWonderEvent() const { return false; }
    double getMultiplier() const { return 1; }
    double getMultiplierStartTime() const { return 1; }
    double getMultiplierEndTime() const { return 1; }

    bool matchedProfileUndecided() const { return _matchedProfile == kMatchedProfileUndecided; }
    bool hasNoMatchedProfile() const { return _matchedProfile == kMatchedProfileNotFound; }
    bool hasMatchedProfile() const { return _matchedProfile == kMatchedProfileFound; }
    /// Lower case; empty until a category came.
    const std::string& category() const { return _category; }

    bool isInProvince(std::optional<int> provinceId) const;
    bool passesFilterGroup(const Value& filterIds) const;
    Value getFilterGroupIds() const;
    /// The theme id that the event's themes give for that kind of theme.
    std::optional<int> getTheme(std::string_view themeKind) const;

    // The look that the matched category gives it.
    void syncCategory(UIDocument* document, std::function<void()> callback, ErrorCallback onError);
    /// Null without a category, or when the category has no row.
    const EventCategory* getCategory();
    std::optional<std::string> getHeadingName() override;
    std::string getIconWithEventType() const override;
    std::string getDefaultKeyWithEventType() const override;
    void loadIcon(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError) override;
    void loadBannerImage(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError) override;
    void loadItemOverlayBannerImage(UIDocument* document, const MarkupCallback& callback, const ErrorCallback& onError);
    void loadItemOverlayShortBannerImage(UIDocument* document, const MarkupCallback& callback,
                                         const ErrorCallback& onError);
    void loadDisplayName(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError) override;

    // Scores, tiers and prizes, fetched on demand.
    void fetchDetails(UIDocument* document, std::function<void()> callback, ErrorCallback onError) override;
    void requestScore(UIDocument* document, std::function<void()> callback, ErrorCallback onError);
    void requestSoloDetails(UIDocument* document, std::function<void()> callback, ErrorCallback onError);
    void updateScore(const Value& reply);
    void fetchAllLeaderboardPrizes(UIDocument* document, std::function<void(const Value&)> callback,
                                   ErrorCallback onError);
    Value getActions(std::string_view = {}) const override { return _actions; }
    Value getPrizes(std::string_view = {}) const override;
    Value getTopLeaderboardPrizes(std::string_view = {}) const override { return _topLeaderboardPrizes; }
    double getCurrentUserScore() const override { return _score; }
    double getCurrentUserScoreWithMap(std::string_view = {}) const override { return _score; }
    Value getCurrentUserScoresPerAction() const override { return _scorePerAction; }
    double getInfernoBarScore() const override { return _infernoBarScore; }
    double getCurrentProvinceScore() const override { return _provinceScore.value_or(0); }
    int highestTierUnlocked() const { return _highestTierUnlocked; }
    void setHighestTierUnlocked(int tier);
    bool isMaxTierUnlocked() const override;

private:
    bool _update(const Delta& what) override;
    void _onPrediction() override;
    void schedulePredictionAndPostNotification();

    /// Starts the timer that asks for the match, unless one is waiting or a request is out.
    void askCategoryLater(double latency);
    void sendCategoryRequest();
    void takeCategoryReply(const Value& reply);
    /// The category up to its first underscore.
    std::string categoryName() const;
    std::string getIcon(bool banner, std::string_view fallback);
    /// Runs `then` once the category is known, asking for it when needed.
    void withCategory(UIDocument* document, const ErrorCallback& onError, std::function<void()> then);
    /// Asks for the player's score with that action; `take` keeps what else the reply holds.
    void requestSolo(std::string_view action, UIDocument* document, std::function<void()> callback,
                     ErrorCallback onError, std::function<void(const Value&)> take);
    /// Whether a reply may still reach its caller.
    static bool isLive(const Ref<UIDocument>& document, bool hadDocument);

    int _matchedProfile = kMatchedProfileUndecided;
    std::string _category;
    std::string _displayName;
    std::string _eventName;
    std::string _image;
    std::string _imageLong;

    double _score = 0;
    Value _scorePerAction = Value::map();
    double _infernoBarScore = 0;
    int _highestTierUnlocked = LEGACY_PUBLIC_TIERS;
    std::optional<double> _provinceScore;
    Value _actions;
    Value _prizeCaveId;
    Value _prizes;
    Value _topLeaderboardPrizes;
    Value _leaderboardPrizes;
    double _lastFetched = 0;
    bool _requestInProgress = false;
};

} // namespace veldrane
