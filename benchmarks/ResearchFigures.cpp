#include "Figure.h"
#include "game/city/City.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/InstantResearchManager.h"
#include "game/research/ResearchCategory.h"
#include "game/research/page/ResearchPageViewModel.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <memory>

namespace veldrane::bench {
namespace {

constexpr std::string_view kCategory = "research_bench";

void defineCategory() {
    defineRow("ResearchCategory", {{"id", 90}, {"uid", kCategory}, {"name", "Bench"}, {"locations", {{"city", true}}}});
}

/// A research page of that many nodes, each of the first ten needed by the rest, with every node's view model built
/// and drawn as an open page does.
struct OpenPage {
    explicit OpenPage(int count) {
        syncPlainPlayer();
        defineCategory();
        for (int i = 0; i < count; ++i) {
            Value levels = Value::list();
            for (int level = 1; level <= 3; ++level) {
                Value requirements = Value::map();
                if (i >= 10)
                    requirements.set(Key(fmt::format("research_bench_{}", i % 10)), level);
                levels.push({{"level", level}, {"research_time", 10}, {"requirements", requirements}});
            }
            defineRow("Research", {{"id", 50000 + i},
                                   {"uid", fmt::format("research_bench_{}", i)},
                                   {"research_category", kCategory},
                                   {"category", "Bench"},
                                   {"levels", levels}});
        }
        const HeroesSourceContext source = HeroesSourceContext::CreateLegacyContext();
        page = ResearchPageViewModel::GetInstance(source, *ResearchCategory::GetByUID(kCategory));
        page->start();
        const NodeUpdateCallback redraw = makeNodeUpdateCallback([this](const Ref<NodeViewModel>&) { ++redraws; });
        for (int i = 0; i < count; ++i) {
            const std::string uid = fmt::format("research_bench_{}", i);
            page->getNodeViewModel(uid);
            page->registerViewModelUpdate(uid, redraw);
        }
    }

    /// A research that nothing needs moves on a level, and back.
    void change() {
        client->activate();
        level = level % 3 + 1;
        syncRecord("research", "50025", {{"level", level}});
    }

    std::unique_ptr<TestClient> client = std::make_unique<TestClient>(TestClientOptions{.game = true});
    Ref<ResearchPageViewModel> page;
    int redraws = 0;
    int level = 0;
};

/// Only the changed node and those that need its level are rebuilt, whatever the size of the page.
const Figure update("research.update", 1.5, [] {
    OpenPage large(300);
    OpenPage small(30);
    return ratio([&] { large.change(); }, [&] { small.change(); });
});

/// The plan of one research of that many levels, with speed-ups and resources enough for all of them.
struct Plan {
    explicit Plan(int steps) {
        syncPlainPlayer(1e9);
        defineCategory();
        Value levels = Value::list();
        for (int level = 1; level <= steps; ++level)
            levels.push({{"level", level},
                         {"research_time", 60},
                         {"costs", {{"cur_food", 10}}},
                         {"benefit", {{"food_gen", level * 0.01}}}});
        defineRow("Research", {{"id", 60000},
                               {"uid", "research_bench_plan"},
                               {"research_category", kCategory},
                               {"category", "Bench"},
                               {"levels", levels}});
        syncRecord("EmpireInventory", "101", {{"item_id", 101}, {"item_count", 100000}});
        for (int level = 1; level <= steps; ++level)
            order.push_back({"research_bench_plan", level});
    }

    void plan() {
        client->activate();
        const auto result = InstantResearchManager::GetCumulativeNeedsAndRewards(order);
        if (!result || result->available != static_cast<int>(order.size()))
            std::abort();
    }

    std::unique_ptr<TestClient> client = std::make_unique<TestClient>(TestClientOptions{.game = true});
    std::vector<InstantResearchManager::Step> order;
};

/// Owned time is taken once and the speed-up order is cached, so a plan grows with its steps and no faster.
const Figure plan("research.plan", 12, [] {
    Plan large(150);
    Plan small(15);
    return ratio([&] { large.plan(); }, [&] { small.plan(); });
});

} // namespace
} // namespace veldrane::bench
