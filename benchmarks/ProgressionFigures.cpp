#include "Figure.h"
#include "framework/render/documents/MixedRenderer.h"
#include "framework/scene/SceneManager.h"
#include "game/progression/SamplePages.h"

#include <fmt/core.h>
#include <memory>
#include <stdexcept>

namespace veldrane::bench {
namespace {

using progression_test::SampleNodePage;
using progression_test::SamplePage;

/// A free-layout page of that many sprite-drawn nodes, three to a row, opened in a client of its own.
struct PooledPage {
    explicit PooledPage(int count) {
        std::vector<std::string> uids;
        std::string nodes;
        for (int i = 0; i < count; ++i) {
            uids.push_back(fmt::format("skill_{}", i));
            nodes += fmt::format(R"({}"{},{}": {{"uid": "{}", "world_center_data": [{}, {}, 0]}})", i ? "," : "", i / 3,
                                 i % 3, uids.back(), (i % 3 - 1) * 100, -140 * (i / 3) - 60);
            model->nodes[uids.back()] = {.level = i % 5};
        }
        progression_test::defineSampleSkills(uids);
        progression_test::SamplePageRecord::Subclass("SampleNodePage");
        defineSheet("SampleNodePage", R"([{"id": 1, "uid": "pooled", "nodes": {)" + nodes + "}}]");
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::GetInstance().setActiveScene(make<SceneBase>("Home"));
        page = SampleNodePage::GetInstance(model);
        page->pooled = true;
        page->open("pooled");
        if (!client->runUntil([this] { return page->getState() == NodeProgressionSceneController::STATE::OPENED; }))
            throw std::runtime_error("the pooled page did not open");
        client->frames(40);
    }

    /// Up and down over the first twenty rows, a little in each frame.
    void scroll() {
        client->activate();
        travelled = (travelled + 24) % 5600;
        const double y = top - 300 - std::min(travelled, 5600 - travelled);
        page->renderer->getScroller()->scrollTo({0, y, 0});
        client->frame();
    }

    std::unique_ptr<TestClient> client = std::make_unique<TestClient>(TestClientOptions{.game = true});
    Ref<SamplePage> model = make<SamplePage>();
    Ref<SampleNodePage> page;
    double top = 0;
    int travelled = 0;
};

/// Only the nodes in view hold composites, so the size of the page hardly counts.
const Figure scroll("nodes.scroll", 1.5, [] {
    PooledPage large(600);
    PooledPage small(60);
    for (int frames = 0; frames < 60; ++frames) {
        large.scroll();
        small.scroll();
    }
    return ratio([&] { large.scroll(); }, [&] { small.scroll(); });
});

} // namespace
} // namespace veldrane::bench
