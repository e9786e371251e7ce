#include "Figure.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/skills/SkillGraph.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <algorithm>
#include <fmt/core.h>
#include <limits>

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

/// A client whose hero has a graph of that many skills.
class Recheck {
public:
    explicit Recheck(int skills) : _graph(graphOf(skills)) {}

    /// The processor time of the next frame of the graph's re-check of every node, the next re-check starting as one
    /// ends.
    double frame() {
        _client.activate();
        if (!_graph->isRechecking())
            _graph->checkAllNextLevel();
        const double start = processorTime();
        _client.frame();
        return processorTime() - start;
    }

private:
    TestClient _client{{.game = true}};
    Ref<SkillGraph> _graph;
};

/// The longest re-check frame of a graph of `large` skills over that of one of `small`, over as many frames for each:
/// re-checks of the small graph are repeated until they have run as many frames as the large one, since the longest
/// of many frames is longer than that of a few, whatever each one does. The two clients take their frames in turn, so
/// that a stretch of other work on the machine falls on both alike; the least longest frame of each side over several
/// samples, on new clients each round, is kept, as a busy machine lengthens one frame of a sample and not the same one
/// of the next.
double recheckRatio(int large, int small) {
    constexpr int kRounds = 4;
    constexpr int kSamples = 9;
    constexpr int kFrames = 2000;
    double bestLarge = std::numeric_limits<double>::infinity();
    double bestSmall = bestLarge;
    for (int round = 0; round < kRounds; ++round) {
        Recheck many(large);
        Recheck few(small);
        for (int sample = 0; sample < kSamples; ++sample) {
            double longestLarge = 0;
            double longestSmall = 0;
            for (int frame = 0; frame < kFrames; ++frame) {
                // Each side goes first in every other frame, so that neither always runs in the other's wake.
                const bool largeFirst = frame % 2 == 0;
                const double first = largeFirst ? many.frame() : few.frame();
                const double second = largeFirst ? few.frame() : many.frame();
                longestLarge = std::max(longestLarge, largeFirst ? first : second);
                longestSmall = std::max(longestSmall, largeFirst ? second : first);
            }
            bestLarge = std::min(bestLarge, longestLarge);
            bestSmall = std::min(bestSmall, longestSmall);
        }
    }
    return bestLarge / bestSmall;
}

const Figure update("skills.update", 1.5, [] { return sizeRatio(secondsPerSkillUpdate, 2000, 50); });
const Figure recheck("heroes.recheck", 1.5, [] { return recheckRatio(2000, 50); });

} // namespace
} // namespace veldrane::bench
