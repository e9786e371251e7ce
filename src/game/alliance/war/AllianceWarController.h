/*
 * Declares the controller that keeps wars in one map under a text key made of two ids, and the
 * queries, screens and server messages that work on that map. The list getters, counts and lookups
 * are const, while the methods that take in lists, records and events are not. Wars are handed out
 * as shared references, so a caller holds the same object as the map and not a copy.
 */
#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "game/alliance/war/AllianceWar.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Fields;

namespace rml {
class Element;
}

/// Every war of the alliance that the client knows, by war key, kept in step with the pushed war list, the war list
/// and detail answers and the war events.
class AllianceWarController final : public BaseController<AllianceWarController> {
public:
    static constexpr std::string_view kRallyBegan = "EVENT_WAR_RALLY_BEGAN";
    static constexpr std::string_view kRallyUpdate = "EVENT_WAR_RALLY_UPDATE";
    static constexpr std::string_view kSlotUpdate = "EVENT_WAR_RALLY_SLOT_UPDATE";
    static constexpr std::string_view kSlotClear = "EVENT_WAR_RALLY_SLOT_CLEAR";
    static constexpr std::string_view kEnded = "EVENT_WAR_RALLY_ENDED";
    static constexpr std::string_view kSlotSpeedup = "EVENT_WAR_RALLY_SLOT_SPEEDUP";
    // Gathers the names above for code that walks them as a group. A new event needs its own
    // constant and an entry here.
    static constexpr std::string_view kEvents[] = {kRallyBegan, kRallyUpdate, kSlotUpdate,
                                                   kSlotClear,  kEnded,       kSlotSpeedup};

    using WarList = std::vector<Ref<AllianceWar>>;

    AllianceWarController();
    ~AllianceWarController() override;

    /// "alliance id.war id" of both read as numbers.
    static std::string GetWarKeyForWar(const Value& allianceId, const Value& warId);
    static bool UserHasVipRallyFlow();
    // Static, so it sees only the list passed in and not war_map.
    static WarList getFilteredWars(const WarList& wars, int category);

    /// Forgets every war; with `postNotification` tells the war list.
    void clear(bool postNotification);
    Ref<AllianceWar> getWarById(std::string_view warKey) const;

    WarList getWarList(int category = AllianceWar::kAllianceWarCategoryAll) const;
    WarList getAttackList(int category = AllianceWar::kAllianceWarCategoryAll) const;
    WarList getDefenseList(int category = AllianceWar::kAllianceWarCategoryAll) const;
    WarList getJoinedRallyList(int category = AllianceWar::kAllianceWarCategoryAll) const;
    // An absent group type is a different argument from an empty text, so pass nothing when no
    // group is meant.
    WarList getJoinableRallyList(int category = AllianceWar::kAllianceWarCategoryAll,
                                 std::optional<std::string> warGroupType = {}) const;
    bool hasJoinableRallies(int category = AllianceWar::kAllianceWarCategoryAll,
                            std::optional<std::string> warGroupType = {}) const;
    double getWarRallyCount(std::optional<std::string> warGroupType = {}) const;
    double getWarDefenseCount(std::optional<std::string> warGroupType = {}) const;
    bool isWarParticipant(const Fields* empire, int category = AllianceWar::kAllianceWarCategoryAll) const;
    bool HasAttackerWarOnTile(int category, const Fields& tile) const;

    void showRallyList(int category, std::optional<std::string> warGroupType = {});
    void showDefenseList(int category, std::optional<std::string> warGroupType = {});
    // Role and category are both plain int and neither has a default, so swapped arguments compile
    // without a warning.
    void viewWars(int role, int category, std::optional<std::string> warGroupType);
    /// Asks for the war list; the element waits for the answer.
    void updateWarList(const Ref<rml::Element>& element = {});

    void processWarList(const Value& list);
    Ref<AllianceWar> addWar(const Value& record);
    void removeWar(const Value& allianceId, const Value& warId);
    void setupConfig(const Value& config);
    void handleAllianceWarMessage(const Value& data);
    void processRTE(std::string_view event, const Value& payload);
    static void postNotification(std::string_view name, const Value& info = {});

private:
    void showBeganToast(const AllianceWar& war);

    // std::less<> allows a lookup by string_view without building a string. The order is that of
    // text, not of numbers: "10.2" comes before "9.1".
    std::map<std::string, Ref<AllianceWar>, std::less<>> war_map;
    // Declared last and so destroyed first, while war_map still exists.
    Connections _observers;
};

} // namespace veldrane
