#pragma once

#include "framework/data/StaticData.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class FavorItem;

/// One explorer dungeon as the sheets define it: its name and art, its kind, and its special floors, above all the
/// entry floors at which a run may start.
class ExplorerDungeonType final : public StaticRecord<ExplorerDungeonType> {
public:
    static constexpr std::string_view TYPE_CITY = "city";
    static constexpr std::string_view TYPE_WONDER = "wonder";
    /// Indices of the special floor lists.
    static constexpr int ENTRY = 1;
    static constexpr int EXIT = 4;

    enum class Reason { REASON_NONE, REASON_ENTRY_NO_MOVE, REASON_REENTRY_WRONG_HERO };
    struct Prerequisites {
        bool met = true;
        Reason reason = Reason::REASON_NONE;
    };
    /// One entry floor: what it takes to start there, and the key item once it has been looked for.
    struct EntryFloor {
        CountMap requirements;
        mutable std::optional<std::string> required_key;
    };
    /// Requirement kind to the failure texts of that kind.
    using Failures = std::map<std::string, std::vector<std::string>, std::less<>>;

    std::string name() const { return text("name"_k); }
    std::string description() const { return text("description"_k); }
    std::string image() const { return text("image"_k); }
    std::string type() const { return text("type"_k); }
    std::string background() const { return text("background"_k); }
    std::string profile_icon() const { return text("profile_icon"_k); }
    bool isCity() const { return type() == TYPE_CITY; }

    const FavorItem* getRequirementKeyItem(std::optional<int> entry_floor_id) const;
    int getDifficultyEntryFloor(const Value& floorId) const;
    int getDifficultyFloorIndex(const Value& floorId) const;
    std::optional<Failures> getReqFailureResult(int floor_id) const;
    /// Null when the dungeon has no entry floors.
    const std::map<int, EntryFloor>* getAllEntries() const { return entry_list.empty() ? nullptr : &entry_list; }
    bool isEntryPoint(int floor_id) const { return entry_list.contains(floor_id); }
    std::string getFloorDisplayText(const Value& floor_id) const;
    Prerequisites meetEntryPrerequisites() const;
    Prerequisites meetReentryPrerequisites() const;
    bool isActive() const;
    static std::vector<const ExplorerDungeonType*> GetActive();
    /// `name`, `description`, `image`, `need_timer`, `start_ts`, `end_ts` and `get`.
    Value getViewModel() const;

protected:
    void _update() override;

private:
    std::map<int, EntryFloor> entry_list;
};

} // namespace veldrane
