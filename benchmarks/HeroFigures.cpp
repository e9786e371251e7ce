#include "Figure.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/skills/SkillGraph.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane::bench {
namespace {

/// A hero and that many skills of three levels, each asking for the one before it.
Ref<SkillGraph> graphOf(int skills) {
    syncPlainPlayer();
    std::string rows = "[";
    for (int id = 1; id <= skills; ++id) {
        const std::string requirement = id > 1 ? fmt::format(R"({{"skill_{}": 1}})", id - 1) : "{}";
        rows += fmt::format(R"({}{{"id": {}, "uid": "skill_{}", "type": "Hero", "levels": [
            {{"req_level": 1, "point_cost": 1, "cumulative_point_cost": 1, "requirements": {}}},
            {{"req_level": 2, "point_cost": 2, "cumulative_point_cost": 3, "requirements": {}}},
            {{"req_level": 3, "point_cost": 3, "cumulative_point_cost": 6, "requirements": {}}}]}})",
                            id > 1 ? "," : "", id, id, requirement, requirement, requirement);
    }
    defineSheet("HeroSkill", rows + "]");
    syncRecord("hero", "1", {{"level", 1}, {"is_active", 1}});
    return Hero::Get(1)->skillGraph();
}

/// One learned level arriving from the server.
double secondsPerSkillUpdate(int skills) {
    TestClient client({.game = true});
    const Ref<SkillGraph> graph = graphOf(skills);
    int level = 0;
    return secondsPerCall([&] {
        level = level % 3 + 1;
        syncRecord("boundheroskill", "1." + std::to_string(skills / 2),
                   {{"hero_id", 1}, {"skill_id", skills / 2}, {"level", level}, {"type", 0}});
    });
}

/// The longest frame while the graph re-checks every node, over as many frames for each size: re-checks of a small
/// graph are repeated until they have run as many frames as one of the largest, since the longest of many frames is
/// longer than that of a few, whatever each one does. The least of several such samples is kept, as a busy machine
/// lengthens one frame of a sample and not the same one of the next.
double longestRecheckFrame(int skills) {
    constexpr int kFrames = 2000;
    TestClient client({.game = true});
    const Ref<SkillGraph> graph = graphOf(skills);
    return bestOf(
        [&] {
            double longest = 0;
            for (int frames = 0; frames < kFrames;) {
                graph->checkAllNextLevel();
                for (; graph->isRechecking(); ++frames) {
                    const double start = processorTime();
                    client.frame();
                    longest = std::max(longest, processorTime() - start);
                }
            }
            return longest;
        },
        9);
}

const Figure update("skills.update", 1.5, [] { return sizeRatio(secondsPerSkillUpdate, 2000, 50); });
const Figure recheck("heroes.recheck", 1.5, [] { return sizeRatio(longestRecheckFrame, 2000, 50); });

} // namespace
} // namespace veldrane::bench
