/*
 * Keeps icon work per tile until a frame has time for it, then runs it and lets the resulting
 * icons fade in turns. Requests wait in two places: a stack of tile keys gives the order, and a
 * map holds the latest steps of each key. runOnce takes keys off the stack and hands each live
 * tile to TileOverlays::RunSteps, which gathers the icons and stores their transition among the
 * tile's objects. The map decides what is still wanted, so a key on the stack may have nothing
 * behind it.
 */
#include "game/world/tiles/overlays/TileOverlayManager.h"

#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/world/WorldMapTile.h"
#include "game/world/provinces/ProvinceTitle.h"
#include "game/world/scene/SpriteTransition.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr std::string_view kTransition = "spriteTransition";

/// The running transition of a tile's icons; it stops when the tile lets go of it.
struct TransitionHolder final : Object {
    explicit TransitionHolder(const std::string& key) : transition(key, std::make_unique<FadeEffect>()) {}
    SpriteTransition transition;
};

double processorTime() {
    return platform::Clock::GetInstance().getProcessorTime();
}

} // namespace

// The budget is fixed here once: with an update interval of 0.05 seconds it is 0.003.
TileOverlayManager::TileOverlayManager()
    : _budget(platform::Application::GetInstance().getUpdateInterval() * MAX_FRAME_PERCENT_FOR_OVERLAY_UPDATE) {}

void TileOverlayManager::addOverlayUpdates(const std::string& tileKey, Updates updates) {
    // A tile queued twice has its key here twice. After A, B, A, the new steps of A run first,
    // then B, and the last A finds no entry and is skipped.
    _stack.push_back(tileKey);
    _updates.insert_or_assign(tileKey, std::move(updates));
}

void TileOverlayManager::removeOverlayUpdates(const std::string& tileKey) {
    // The key stays on the stack, where runOnce passes over it.
    if (const auto found = _updates.find(tileKey); found != _updates.end())
        _updates.erase(found);
}

void TileOverlayManager::clearAll() {
    _stack.clear();
    _updates.clear();
}

bool TileOverlayManager::runOnce() {
    const double start = processorTime();
    bool ran = false;
    // Time is checked between tiles only, so the steps of one tile run to their end even when they
    // overrun the budget.
    while (!_stack.empty() && processorTime() - start < _budget) {
        const std::string key = std::move(_stack.back());
        _stack.pop_back();
        const auto found = _updates.find(key);
        if (found == _updates.end())
            continue;
        const Updates updates = std::move(found->second);
        // The entry leaves the map before its steps run, so a request queued for the same key
        // meanwhile is kept for a later turn.
        _updates.erase(found);
        if (const Ref<WorldMapTile> tile = updates.tile.lock()) {
            TileOverlays::RunSteps(*tile, updates.steps);
            ran = true;
        }
    }
    return ran;
}

namespace IconToggleHelper {

bool isHideHeroActive() {
    return GameFeatureProvince::isActive("HideCapturedHeroIconFeature");
}

bool isHideTitleActive() {
    return GameFeatureProvince::isActive("HideProvinceTitleIconFeature");
}

bool hideTitle(int titleId) {
    const WonderBuff* title = WonderBuff::Get(titleId);
    if (!title) {
        log::warning("Id is not a wonder title id, returns hide title true. Title id %s", titleId);
        return true;
    }
    const std::string category = title->category();
    return category != WonderBuff::kCategorySuperEmpire && category != WonderBuff::kCategorySuperEmpireProtected &&
           category != WonderBuff::kCategoryRegionalSuperEmpire &&
           category != WonderBuff::kCategoryRegionalSuperEmpireProtected;
}

} // namespace IconToggleHelper

namespace TileOverlays {

void RunSteps(WorldMapTile& tile, const TileOverlaySteps& steps) {
    std::vector<Ref<scenegraph::Node>> icons;
    for (const TileOverlayStep& step : steps) {
        for (const Ref<scenegraph::Node>& node : step()) {
            // A node that several steps give back counts once, at its first place.
            if (node && std::ranges::find(icons, node) == icons.end())
                icons.push_back(node);
        }
    }
    if (icons.size() < 2)
        return;
    StopTransition(tile);
    const auto holder = make<TransitionHolder>(tile.getTileKey());
    for (const Ref<scenegraph::Node>& icon : icons) {
        if (const Ref<scenegraph::SpriteNode> sprite = icon.as<scenegraph::SpriteNode>())
            holder->transition.addNode(sprite);
    }
    holder->transition.start();
    // The tile's reference keeps the transition alive after this function returns.
    tile.objects[std::string(kTransition)] = holder;
}

void StopTransition(WorldMapTile& tile) {
    if (const auto found = tile.objects.find(kTransition); found != tile.objects.end()) {
        if (const Ref<TransitionHolder> holder = found->second.as<TransitionHolder>())
            holder->transition.stop();
        tile.objects.erase(found);
    }
}

} // namespace TileOverlays

} // namespace veldrane
