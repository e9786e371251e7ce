/*
 * Answers questions about rally times and flags marching heroes. GetSortedRallyTime turns a sheet
 * text of index:seconds pairs into two lookup maps and an ascending list, so a caller can show
 * durations in order and still find the option index behind one. The functions keep no state
 * between calls.
 */
#include "game/military/marches/MarchUtil.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "base/Value.h"
#include "framework/data/SheetConstants.h"
#include "game/military/heroes/Hero.h"
#include "game/military/marches/MarchSendingScene.h"
#include "game/world/WorldMapTileData.h"

#include <algorithm>

namespace veldrane::MarchUtil {

void SetHeroesPending(const std::vector<Ref<Hero>>& heroes, bool pending) {
    log::info("Hero marched, reset hero pending state");
    for (const Ref<Hero>& hero : heroes)
        hero->setPending(pending);
}

std::string_view RequiredBonusForRallyOption(int option) {
    for (const RallyRequirement& requirement : RALLY_REQUIRE_BONUS) {
        if (requirement.option == option)
            return requirement.bonus;
    }
    return {};
}

RallyTimes GetSortedRallyTime(std::string_view warGroupType, int overlay) {
    RallyTimes times;
    const std::string list =
        SheetConstants::Get("ALLIANCE", warGroupType == "G" ? "ALLIANCE_GROUP_RALLY_TIMES" : "RALLY_TIMES", "");
    // A cap of -1 means no limit, because the test below applies only a cap of 0 or more. With the
    // default of 86400, a pair "7:90000" is left out for a PvE city and kept for other targets.
    const double cap = overlay == WorldMapTileObject::kObjectPveCity
                           ? SheetConstants::GetNumber("WORLD", "PVE_CITY_EXPIRATION_TIME", 86400)
                           : -1;
    for (const std::string& option : strings::split(list, ",")) {
        const std::vector<std::string> parts = strings::split(option, ":");
        // A piece without exactly one colon is skipped, so an empty or malformed list gives empty
        // results instead of an entry at index 0.
        if (parts.size() != 2)
            continue;
        const int index = Value(strings::trim(parts[0])).integer();
        const double seconds = Value(strings::trim(parts[1])).number();
        if (cap >= 0 && seconds > cap)
            continue;
        times.index_to_seconds[index] = seconds;
        times.seconds_to_index[seconds] = index;
        times.sorted_seconds.push_back(seconds);
    }
    stableSortValues(times.sorted_seconds, [](double a, double b) { return a < b; });
    return times;
}

} // namespace veldrane::MarchUtil
