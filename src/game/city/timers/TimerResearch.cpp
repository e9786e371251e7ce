/*
 * Puts the expected values on show first, then sends the city controller's start_research request
 * with an error callback that holds what it needs to undo them.
 */
#include "base/Json.h"
#include "framework/net/NetController.h"
#include "game/city/timers/Timer.h"
#include "game/research/EmpireResearch.h"

namespace veldrane::Timer {

void reqResearch(const Research& research, const Value& heroSlotIdsToHeroIds, int buildingSlotId, const Value& expected,
                 int level) {
    std::optional<Expectation> shown;
    if (expected.isTable())
        shown = EmpireResearch::_expectByKey(std::to_string(research.id()), expected);
    // Anything but a table becomes an empty map, so hero_slot_ids_to_hero_ids is sent even without
    // heroes.
    const Value heroes = heroSlotIdsToHeroIds.isTable() ? heroSlotIdsToHeroIds : Value::map();
    NetController::GetInstance().netRequest({.controller = "city",
                                             .action = "start_research",
                                             .params = {{"research_id", research.id()},
                                                        {"level", level},
                                                        {"building_slot_id", buildingSlotId},
                                                        {"hero_slot_ids_to_hero_ids", json::encode(heroes)}},
                                             ._onError = [shown](const NetError&) {
                                                 // The answer can come after this function has
                                                 // returned, so the callback holds its own copy,
                                                 // which is empty when nothing was shown.
                                                 if (shown)
                                                     shown->revert();
                                             }});
}

} // namespace veldrane::Timer
