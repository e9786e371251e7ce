/*
 * Answers what the popups of one ruin ask: who holds it relative to the player, what a level
 * gives, which buttons may be pressed, and which requests or further popups an action leads to.
 * The ruin popup makes one manager when it loads, fills its texts and buttons from it, then sends
 * the count request that it builds and redraws the buttons when the reply comes. Actions run after
 * the popup has closed, so the popup first takes its own Ref to the manager.
 */
#pragma once

#include "base/Markup.h"
#include "framework/data/Fields.h"
#include "framework/net/NetRequest.h"
#include "game/world/provinces/RuinTypes.h"
#include "game/world/provinces/ruins/RuinData.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Element;
}

class Buff;
class City;
class SourceContext;
class Unit;
class WorldMapTile;

/// What the popups of one tapped ruin read of it: its level and state, who holds it, what each level gives, and the
/// actions of its bottom buttons. Made from the tile's record and the ruin's definition, both as they were then.
class RuinPopupManager final : public Object {
public:
    // The popup compares these with getCurrentUIConfigState to choose its buttons. NO_OCCUPANTS
    // and ENEMY both count as a foe, which opens attack, scout and rally, while SELF_OWNED alone
    // opens upgrade, abandon and transfer.
    struct RUIN_STATE {
        static constexpr std::string_view NO_OCCUPANTS = "no_occupants";
        static constexpr std::string_view SELF_OWNED = "self_owned";
        static constexpr std::string_view ALLY_OWNED = "ally_owned";
        static constexpr std::string_view ENEMY = "enemy";
    };
    // Each number is also part of an element id: the popup joins "ruin_btn_" and the number, so
    // ATTACK is "ruin_btn_1" and UPGRADE "ruin_btn_8". Changing a number means changing the id in
    // the document too.
    struct BOTTOM_BUTTON_ACTIONS {
        static constexpr int ATTACK = 1;
        static constexpr int SCOUT = 2;
        static constexpr int RALLY = 3;
        static constexpr int REINFORCE = 4;
        static constexpr int VIEW_REINFORCE = 5;
        static constexpr int SHOW_INFO = 6;
        static constexpr int VIEW_PROFILE = 7;
        static constexpr int UPGRADE = 8;
        static constexpr int ABANDON = 9;
        static constexpr int TRANSFER = 10;
        static constexpr int LINEUP_REINFORCE = 11;
        static constexpr int HIRE_RESERVE = 12;
    };
    // Negative, so it cannot be taken for time left. The despawn popup gives it no case of its
    // own: it is raised to 0 before formatting, as every negative but EVENT_EXPIRED is.
    static constexpr int NO_EVENT_BOUNDED = -1;
    // The despawn popup asks for the time left every second, and on this value closes itself and
    // opens the expired popup instead of showing a time.
    static constexpr int EVENT_EXPIRED = -2;

    using BenefitMap = std::map<std::string, double, std::less<>>;
    using Callback = std::function<void(const Value& response)>;

    // The definition is kept by reference and must outlive the manager. RuinControlPointData::Get
    // can give null, so the popup tests its result before it makes one.
    RuinPopupManager(Fields tile, const RuinControlPointData& ruin_data);

    // Level and state.
    int getCurrentRuinLevel() const { return tile.integer("ruin_level"_k); }
    int getRuinMaxLevel() const { return ruin_data.maxLevel(); }
    std::string getRuinLevelDescription() const;
    bool isRuinActivated() const { return getCurrentRuinLevel() > 0; }
    // A level above the maximum counts as maxed too: 6 of 5 passes just as 5 of 5 does. The popup
    // relies on this to ask for the benefits of level + 1 only while there is a next level.
    bool isRuinMaxedLevel() const { return getCurrentRuinLevel() >= getRuinMaxLevel(); }
    Fields getRuinDataForLevel(int level) const { return ruin_data.level(level); }
    const Fields& getCurrentRuinLevelData() const { return ruin_level_data; }
    // The phase of the ruin, such as contention or protection, which picks the countdown to show.
    // Who holds the ruin is a separate question, answered by getCurrentUIConfigState.
    int getCurrentState() const;
    std::string_view getCurrentUIConfigState() const;

    // Ownership.
    static bool IsTileOccupied(const Fields& tile);
    bool isTileOwnedByCurrentUser() const;
    bool isPatron() const;
    bool hasPatron() const { return !tile.text("patron_name"_k).empty(); }
    bool hasOwnerAllianceInformation() const { return !tile.text("alliance_name"_k).empty(); }

    // Names, texts and images.
    std::string getRuinName() const;
    std::string getRuinDescription() const;
    std::string getRuinBannerImageName() const { return ruin_level_data.text("banner_image_name"_k); }
    std::string getRuinImageName() const { return ruin_level_data.text("image_name"_k); }
    std::string getRuinMinimapImageName() const { return ruin_level_data.text("minimap_image_name"_k); }
    std::string getRuinTierName() const;
    std::string getFirstTileEffectFamilyImageName() const;
    std::string getPatronName() const { return tile.text("patron_name"_k); }
    std::string getPatronNameDescription() const;
    std::string getEmpireName() const { return tile.text("empire_name"_k); }
    std::string getAllianceTag() const { return tile.text("alliance_tag"_k); }
    std::string getDisplayName(std::optional<std::string> empire_name = {}) const;
    Value getCapitalOwnerInformation() const;

    // Times.
    static double GetTimeLeft(double start_time, double duration);
    // The contention countdown shows only if this and the time left are both above 0, so a level
    // with duration 0 has none. Protection is judged by its time left alone.
    double getContestedDuration() const { return ruin_level_data.number("contested_duration"_k); }
    double getContestedTimeLeft() const;
    double getProtectionDuration() const { return ruin_level_data.number("protection_duration"_k); }
    double getProtectionTimeLeft() const;

    // Troops.
    double getCurrentSentryTroopRegen(std::string_view unit_uid) const;
    double getSentryTroopCap(const City& city, double base_count, const Unit& unit) const;

    // Benefits.
    BenefitMap getPatronBenefitForLevel(int level) const;
    BenefitMap getOwnerBenefitForLevel(int level) const;
    BenefitMap getAllianceBenefitForLevel(int level) const;
    std::vector<const Buff*> getTileBuffForLevel(int level) const;
    BenefitMap getTileBenefitForLevel(int level) const;
    // Asks about level 1 whatever the ruin's present level is.
    bool canPatronize() const { return !getPatronBenefitForLevel(1).empty(); }
    /// The sections of the information popup, each a record of `title`, `is_active`, `benefits` by level and
    /// `current_level`.
    Value getRuinDataForMoreInfo() const;

    // Display helpers.
    static void SetElementEnabled(rml::Element& element, bool enabled);
    static void SetElementVisibility(rml::Element& element, bool visible);
    static std::string_view GetBackgroundShadeStyle(int index);
    static double GetCostBalance(std::string_view uid);
    static std::string GetCostImage(std::string_view uid);
    /// By bonus uid: `name` (a text key), `value` and `text_color_class`, for the bonuses that show.
    static Value FormatBenefitList(const BenefitMap& benefit_list, std::optional<std::string> text_color_class = {});

    /// One row of a two-column benefit list, as the list element adds it.
    struct BenefitRow {
        std::string name;
        std::string left_value;
        std::string right_value;
        std::string icon;
        std::string separator;
        std::string template_id;
        std::set<std::string> right_classes;
    };
    /// The list element that SetList fills.
    class BenefitList {
    public:
        virtual ~BenefitList() = default;
        // The returned reference is not const, so the caller can still change the row once it is
        // in the list.
        virtual BenefitRow& addBenefitRow(BenefitRow row) = 0;
    };
    /// Rows of the right-hand entries, those with a left partner first. Entries are records of `name`, `value`,
    /// `icon`, `separator`, `left_value` and `text_color_class`, keyed by bonus uid.
    static void SetList(const Value& list_right, const Value& list_left, BenefitList* list_elem,
                        std::string_view template_id);
    struct TableTitle {
        std::string name;
        int left_level = 0;
        int right_level = 0;
    };
    static TableTitle GetUpgradeTitle(std::string_view table_name, int current_level);
    static std::vector<Markup> GetBenefitTableRML(const BenefitMap& benefits);
    static Markup GetBenefitTitleForUpgradeRML(int current_level, std::string_view table_name);
    // The popup calls this once per table with the maps of two neighbouring levels, for instance 3
    // and 4 with current_level 3, and skips a table when both maps are empty.
    static std::vector<Markup> GetBenefitInformationForUpgradeRML(const BenefitMap& current_benefits,
                                                                  const BenefitMap& next_level_benefits,
                                                                  int current_level, std::string_view table_name);
    static Markup GetBenefitRowViewRMLTemplate(std::string_view style, std::string_view name, std::string_view value);
    static Markup GetUpgradeBenefitRowViewRMLTemplate(std::string_view style, std::string_view name,
                                                      std::string_view value, std::string_view next_value);
    static Markup GetNewBenefitRowViewRMLTemplate(std::string_view style, std::string_view name,
                                                  std::string_view value);

    // Informational popups.
    void loadRuinPopupInfo() const;
    void loadRuinDescriptionPopup() const;
    void loadRenamePopupInfo() const;

    // Button gates.
    static bool IsControlPointStateEnabled(int state);
    bool getOccupyBtnEnabledState() const { return isRuinActivated(); }
    // The answer can change while the popup is open, so the popup draws its buttons again after
    // the remaining counts arrive.
    bool getReinforceBtnEnabledState() const;
    bool getScoutBtnEnabledState() const;
    bool getWarBtnEnabledState() const;
    bool getAttackBtnEnabledState() const;
    bool isAbleToRally() const { return ruin_data.able_to_rally(); }
    bool isAbleToSolo() const { return ruin_data.able_to_solo(); }
    bool canAllyReinforce() const { return ruin_data.able_to_rally(); }
    // The holder may reinforce even a ruin that takes no rallies. With able_to_rally false,
    // canAllyReinforce refuses an ally while this still lets the holder through.
    bool canReinforce() const { return ruin_data.able_to_rally() || isTileOwnedByCurrentUser(); }

    // Upgrades.
    RuinTarget::Costs getRuinCostsForUpgrade(const SourceContext& source_context) const;
    bool canUpgrade(const SourceContext& source_context) const;
    bool hasCapturedHeroAtCurrentShrine() const;
    // Gives either the time left or one of the two negative constants above, so test for those
    // before using it as a duration.
    int getEventTimeLeft() const;
    void loadUpgradeWarningPopup();
    static void LoadNotOwnerPopup();
    static void LoadEventExpiredPopup();
    static void LoadHasCapturedHeroPopup();
    static void LoadNotEnoughCostsPopup(std::optional<int> referrer, const RuinTarget::Costs& costs);
    /// Leads the upgrade button through its refusals and the warning of an event's ruin to the request.
    void upgrade(const SourceContext& source_context);
    // The despawn popup calls this without a callback. An empty std::function throws when called,
    // so it has to be tested first.
    void requestUpgrade(Callback callback = {}) const;

    // Other actions.
    static void RequestAbandon(const Fields& tile, Callback callback = {});
    // The popup offers this only when the player holds the ruin and the tile's army_id is above 0.
    static void RequestRecall(const Fields& tile);
    /// The information requests, for the popup to send; each applies `remaining_count` before the callback.
    NetRequest buildRemainingReinforcementCountRequest(std::function<void()> callback);
    // Three bools in a row swap without a compile error. The popup passes true, false, false,
    // asking about reinforcement alone.
    NetRequest getRuinVassalDisplayData(bool check_reinforce, bool check_limit, bool check_can_attack,
                                        Callback callback);
    NetRequest getRuinShrineDisplayData(Callback callback);
    void reinforceControlPoint() const;
    static void RequestWar(const Fields& tile);
    static void RequestAttack(const Fields& tile);
    static void RequestScout(const Fields& tile);
    static void LoadViewReinforcementPopup(const Fields& tile, bool canAllyReinforce);
    void hireReserve() const;
    void loadTransferOwnershipPopup() const;
    static void LoadBookmarkPopup(const Fields& tile, std::string_view name);

    // A reference into the manager, valid only as long as the manager lives. The popup goes on
    // using it after closing because it holds a Ref.
    const Fields& getTile() const { return tile; }
    const Ref<WorldMapTile>& worldTile() const { return world_tile; }
    const std::map<std::string, double, std::less<>>& remainingCounts() const { return remaining_counts; }
    // Has to run before the popup's callback, which redraws the buttons from the new counts.
    void applyRemainingCounts(const Value& response);

    /// The tile's place as the ruin requests name it: province, chunk and tile joined by dots.
    static std::string tileKey(const Fields& tile);

private:
    BenefitMap benefitOf(int level, Key kind) const;
    bool provinceRuleHolds() const;
    static void warnOfCapital(const Fields& tile, std::function<void()> next);

    // Members are initialised in the order declared here, whatever order a constructor lists them
    // in, so a later one may be built from an earlier one but not the reverse.
    Fields tile;
    Ref<WorldMapTile> world_tile;
    const RuinControlPointData& ruin_data;
    const RuinTypes::Type* ruin_type;
    // Must belong to the level in the tile's record: images and durations are read from here but
    // the level number from the tile, so changing one alone would mix two levels.
    Fields ruin_level_data;
    std::map<std::string, double, std::less<>> remaining_counts;
};

} // namespace veldrane
