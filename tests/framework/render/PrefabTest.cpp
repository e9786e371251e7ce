/*
 * Exercises prefabs from loading to use: filling slots on nodes, caching, pooling, scripting their
 * animations and driving a radial menu built from them. Loads finish over several frames, so a
 * test issues its requests, steps the client and then looks at callbacks and nodes; much of what
 * is checked is what happens when a request is overtaken, cancelled or loses its owner in between.
 * Cache, pool and bank bookkeeping are shared through singletons or static calls, while each test
 * starts with a TestClient of its own.
 */
#include "framework/render/menu/PrefabRadialMenuRenderer.h"
#include "framework/render/prefabs/PrefabCache.h"
#include "framework/render/prefabs/PrefabInstancePool.h"
#include "framework/render/prefabs/PrefabScript.h"
#include "framework/render/prefabs/ZRSpriteSceneNode.h"
#include "platform/audio/Bank.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/SceneDirector.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

using scenegraph::Node;

constexpr const char* kMenu = PrefabRadialMenuRenderer::kMenuPrefab;

TEST(PrefabLoader, TheLaterRequestTakesASlotAlsoWhenItFinishesFirst) {
    TestClient client;
    client.writeContent("slow.qdpf", R"({"root": {}, "gameData": {"audio": {"fmod_banks": ["interface.bank"]}}})");
    const auto node = make<Node>();
    std::string finished;
    // The bank listed in slow.qdpf makes it finish after the menu prefab, although it was
    // requested first. Arriving late, it must neither replace the newer content of "body" nor run
    // its callback.
    ZRSpriteSceneNode::setPrefabForSlot(*node, "slow.qdpf", [&](auto) { finished += "slow"; }, "body");
    ZRSpriteSceneNode::setPrefabForSlot(*node, kMenu, [&](auto) { finished += "quick"; }, "body");
    const int cancelled = PrefabLoader::LoadPrefab([&](auto) { finished += "cancelled"; }, "slow.qdpf");
    client.frame();
    // A load is cancelled by its path together with the number that LoadPrefab returned, here one
    // frame into the loading.
    PrefabLoader::CancelPrefabLoad("slow.qdpf", cancelled);
    client.frames(4);
    EXPECT_EQ(finished, "quick");
    EXPECT_EQ(node->getChildren().size(), 1u);
    EXPECT_TRUE(ZRSpriteSceneNode::getNode(*node, {"body", "ring"}));
}

TEST(PrefabLoader, ReplacingASlotKeepsTheBanksOfTheOwnersOtherSlots) {
    TestClient client;
    const auto node = make<Node>();
    // The local reference ends with the lambda, so the bookkeeping for "knight" is what keeps the
    // bank alive. The weak reference returned shows when that lets go.
    const auto bankOf = [](const std::string& slot) {
        const auto bank = make<audio::Bank>(slot + ".bank");
        ZRSpriteSceneNode::addLoadedBanks("knight", slot, {{slot + ".bank", bank}});
        return Weak<audio::Bank>(bank);
    };
    // The slot has to be filled first, so that the next call is a replacement and has banks to
    // release.
    ZRSpriteSceneNode::setPrefabForSlot(*node, kMenu, {}, "body", "knight");
    client.frames(3);
    const Weak<audio::Bank> body = bankOf("body"), horse = bankOf("horse");

    ZRSpriteSceneNode::setPrefabForSlot(*node, PrefabRadialMenuRenderer::kButtonPrefab, {}, "body", "knight");
    client.frames(3);
    EXPECT_TRUE(ZRSpriteSceneNode::getNode(*node, {"body", "button_info"}));
    EXPECT_EQ(node->getChildren().size(), 1u);
    // Replacing "body" releases the banks recorded under that slot and leaves those of "horse".
    // Calling removeLoadedBanks without a slot then releases the rest of the owner's banks.
    EXPECT_TRUE(body.expired());
    EXPECT_FALSE(horse.expired());
    ZRSpriteSceneNode::removeLoadedBanks("knight");
    EXPECT_TRUE(horse.expired());
}

TEST(PrefabLoader, ALoadWhoseNodeIsGoneDoesNothing) {
    TestClient client;
    int answers = 0;
    // The temporary node is destroyed at the end of this statement, before a single frame has run,
    // so the load completes with nothing to attach to.
    ZRSpriteSceneNode::addPrefab(*make<Node>(), kMenu, [&](auto) { ++answers; });
    ZRSpriteSceneNode::setPrefabForSlot(*make<Node>(), kMenu, [&](auto) { ++answers; }, "body");
    client.frames(3);
    EXPECT_EQ(answers, 0);
}

TEST(PrefabLoader, TranslatesTheListedTextsAndOutlastsAMissingBank) {
    TestClient client;
    // Each translate entry maps the name of a text node to the node it is looked up under. "board"
    // exists, so the caption is translated; "nowhere" does not, so the motto keeps its raw key.
    client.writeContent("sign.qdpf", R"({
        "root": {"children": [{"name": "board", "children": [{"name": "caption", "text": "time_second"},
                                                             {"name": "motto", "text": "time_second"}]}]},
        "gameData": {"translate": {"motto": "nowhere", "caption": "board"},
                     "audio": {"fmod_banks": ["lost.bank", "interface.bank"]}}})");
    client.expectLog("PrefabLoader:Error loading: lost.bank for sign.qdpf");
    LoadedPrefab sign;
    PrefabLoader::LoadPrefab([&](const LoadedPrefab& loaded) { sign = loaded; }, "sign.qdpf");
    client.frames(4);
    const auto textOf = [&](std::string_view name) {
        return sign.node->findNamedSubNode(name).as<scenegraph::TextNode>()->getText();
    };
    EXPECT_EQ(textOf("caption"), "a second ago");
    EXPECT_EQ(textOf("motto"), "time_second");
    // The missing bank is logged and skipped: the bank listed after it still loads and the
    // callback still delivers the prefab.
    EXPECT_TRUE(sign.banks.contains("interface.bank"));
}

TEST(PrefabCache, EvictsTheOldestExpiresAndRetriesAFailure) {
    TestClient client;
    PrefabCache& cache = PrefabCache::GetInstance();
    client.expectLog("will unload cached prefab p0 ");
    // The cache holds 30 entries, so the 31st pushes out the oldest, "0". Entry 5 is the one that
    // can expire, after 10 s.
    for (int i = 0; i < 31; ++i)
        cache.addToCache("p" + std::to_string(i), std::to_string(i), make<Node>(), 1,
                         i == 5 ? 10 : PrefabCache::NEVER_EXPIRE);
    EXPECT_FALSE(cache.isCached("0"));
    // Key "30" is already present, so this replaces an entry and the count stays at 30. Were it
    // counted as new, "1" would be the next to go.
    cache.addToCache("again", "30", make<Node>(), 1, PrefabCache::NEVER_EXPIRE);
    EXPECT_TRUE(cache.isCached("1"));
    client.skip(11);
    EXPECT_FALSE(cache.fetchCachedPrefab("5"));

    // With placeholders on, a missing file would be stood in for and the load could not fail.
    scenegraph::Assets::GetInstance().setPlaceholdersEnabled(false);
    client.expectLog("Failed to cache prefab instance late.qdpf");
    cache.cachePrefab("late.qdpf", "", PrefabCache::ONE_TIME);
    client.frames(2);
    client.writeContent("late.qdpf", R"({"root": {}})");
    // The failed attempt must not be remembered: once the file exists, the same request loads it.
    cache.cachePrefab("late.qdpf", "", PrefabCache::ONE_TIME);
    client.frames(2);
    // A ONE_TIME entry is used up by its first fetch, so the second finds nothing.
    EXPECT_TRUE(cache.fetchCachedPrefab("late.qdpf"));
    EXPECT_FALSE(cache.fetchCachedPrefab("late.qdpf"));
}

TEST(PrefabInstancePool, DoublesWhenItRunsEmpty) {
    TestClient client;
    PrefabInstancePool& pool = PrefabInstancePool::GetInstance();
    // Each number is what remains after taking one instance. The pool starts with 2, leaving 1 and
    // 0; running empty, it grows from 2 to 4 and leaves 1 and 0 again; then it grows from 4 to 8,
    // and taking one of the 4 new instances leaves 3. Dropping the returned reference does not put
    // an instance back.
    for (const int ready : {1, 0, 1, 0, 3}) {
        EXPECT_TRUE(pool.getInstance(kMenu));
        EXPECT_EQ(pool.getAvailableIdx(kMenu), ready);
    }
}

TEST(PrefabScript, WaitsForItsStepsAndRunsNothingOnceKilled) {
    TestClient client;
    const auto prefab = PrefabInstancePool::GetInstance().createInstance(kMenu);
    std::vector<bool> results;
    // The script reads from top to bottom, but a waiting step suspends it while the test goes on.
    // An unknown key returns false at once; "grow" holds the script until its animation has ended.
    const auto script = PrefabScript::Run(prefab, [&](PrefabScript& steps) {
        results.push_back(steps.playDrivenKey("missing"));
        results.push_back(steps.playDrivenKey("grow"));
        steps.sleep(1);
        results.push_back(true);
    });
    client.advance(0.1);
    EXPECT_EQ(results, std::vector<bool>{false});
    // By 0.4 s "grow" has finished and the script is inside its sleep. Killing it there means the
    // line after the sleep never runs, even though 2 s pass.
    client.advance(0.3);
    script->kill();
    client.advance(2);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

TEST(PrefabScript, WithoutAPrefabOnlyTheSleepWaitsAndAnUnloadedOneNeverStartsOnceKilled) {
    TestClient client;
    client.expectLog("no prefab found, playing script immediately");
    std::vector<std::string> steps;
    // Without a prefab the script starts inside Run itself. Keys and sequences answer false
    // without waiting, so three entries are there before any frame has passed.
    PrefabScript::Run(nullptr, [&](PrefabScript& script) {
        steps.push_back(script.playDrivenKey("grow") ? "played" : "no key");
        steps.push_back(script.startDrivenKey("grow") ? "started" : "no start");
        steps.push_back(script.runActionSequence("hide") ? "ran" : "no sequence");
        script.sleep(1);
        steps.push_back("woke");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"no key", "no start", "no sequence"}));
    // The sleep still takes its full second: nothing new at 0.5 s, and "woke" once 1.1 s have
    // passed.
    client.advance(0.5);
    EXPECT_EQ(steps.size(), 3U);
    client.advance(0.6);
    EXPECT_EQ(steps.back(), "woke");

    const auto prefab = PrefabInstancePool::GetInstance().createInstance(kMenu);
    bool ran = false;
    // The kill comes before a frame has run, while the script is still waiting for its prefab, so
    // the body is never entered.
    PrefabScript::Run(prefab, [&](PrefabScript&) { ran = true; })->kill();
    client.advance(1);
    EXPECT_FALSE(ran);
}

TEST(RadialMenu, AnActionRunsAfterTheMenuHasHidden) {
    TestClient client;
    const auto scene = make<scenegraph::Scene>("Field");
    const auto layer = make<scenegraph::Layer>();
    scene->addLayer(layer);
    scenegraph::SceneDirector::GetInstance().setActiveScene(scene);
    std::string chosen;
    std::vector<RadialMenuItem> items;
    for (const std::string name : {"sword", "shield", "map", "mail"})
        items.push_back({"icon_" + name + ".svg", name, [&chosen, name] { chosen += name; }});
    auto menu = make<PrefabRadialMenuRenderer>(items, layer);
    menu->open({160, 284, 0}, [&] { menu->setupResourceInfo("icon_wood.svg", 12000); });
    client.advance(0.5);

    input::Cursor press;
    // The node reports a window position while the cursor carries device coordinates, hence the
    // conversion. Slots count from 1, so "button2" is the second item, the shield.
    press.changedLocation = gfx::Window::GetInstance().windowToDevice(
        layer->findNamedSubNode("button2")->getScreenPosition(*scene->getCamera()));
    menu->onCursorPress(press);
    // The test gives up its reference while the menu is still hiding. The action must run all the
    // same, but not before the hiding is over: nothing after two frames, "shield" after another
    // 0.3 s.
    menu.reset();
    client.frames(2);
    EXPECT_EQ(chosen, "");
    client.advance(0.3);
    EXPECT_EQ(chosen, "shield");
    EXPECT_TRUE(layer->getChildren().empty());
}

TEST(RadialMenu, ItsCaptionsStandOutOfLightArt) {
    TestClient client;
    const auto scene = make<scenegraph::Scene>("Field");
    // The pale sand that the captions were hard to read on.
    scene->setBackgroundColor({232, 222, 196, 255});
    const auto layer = make<scenegraph::Layer>();
    scene->addLayer(layer);
    scenegraph::SceneDirector::GetInstance().setActiveScene(scene);
    std::vector<RadialMenuItem> items;
    for (const std::string name : {"sword", "map", "mail"})
        items.push_back({"icon_" + name + ".svg", "Info", [] {}});
    auto menu = make<PrefabRadialMenuRenderer>(items, layer);
    menu->open({160, 284, 0}, {});
    client.advance(0.5);

    // Relative luminance as WCAG defines it: each sRGB channel is made linear and then weighted,
    // giving 0 for black and 1 for white. The sand above comes to about 0.73.
    const auto luminance = [](const gfx::Rgba& colour) {
        const auto linear = [](std::uint8_t channel) {
            const double c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
    };
    const gfx::Image image = gfx::Window::GetInstance().capture();
    // Image pixels per unit of screen position, needed because the capture has a scale of its own.
    const double scale = gfx::Window::kScreenshotScale / gfx::Window::GetInstance().getContentScale();
    std::vector<Ref<Node>> captions;
    // With three items not all slots are in use, and which ones are is up to the menu. So every
    // slot is tried, and the number of captions found is compared with the number of items.
    for (int slot = 1; slot <= 5; ++slot) {
        if (const Ref<Node> button = layer->findNamedSubNode("button" + std::to_string(slot)))
            if (const Ref<Node> caption = button->findNamedSubNode("button_info"))
                captions.push_back(caption);
    }
    ASSERT_EQ(captions.size(), items.size());
    for (const Ref<Node>& caption : captions) {
        // A thin strip through the middle of the word: the button's ring lies above it, the sand around it.
        // The screen position counts upwards from the bottom edge, the image downwards from the top.
        const PointF point = caption->getScreenPosition(*scene->getCamera()) * scale;
        const PointF centre(point.x, image.height() - point.y);
        // The starting values are the opposite extremes, so the first pixel read replaces both.
        double lightest = 0;
        double darkest = 1;
        // The strip reaches 3 units up and down and 6 to each side, 7 by 13 pixels at a scale of
        // 1. Clamping keeps a caption near the border from reading outside the image.
        for (int y = static_cast<int>(centre.y - 3 * scale); y <= static_cast<int>(centre.y + 3 * scale); ++y) {
            for (int x = static_cast<int>(centre.x - 6 * scale); x <= static_cast<int>(centre.x + 6 * scale); ++x) {
                const double shade =
                    luminance(image.at(std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1)));
                lightest = std::max(lightest, shade);
                darkest = std::min(darkest, shade);
            }
        }
        // The contrast ratio runs from 1 to 21, and 4.5 is the WCAG minimum for normal text. White
        // letters straight on the sand would reach only about 1.05 / 0.78 = 1.3, so the strip must
        // also contain something much darker.
        EXPECT_GE((lightest + 0.05) / (darkest + 0.05), 4.5) << centre.x << "," << centre.y;
    }
}

} // namespace

} // namespace veldrane
