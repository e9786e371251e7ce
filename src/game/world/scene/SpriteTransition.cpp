/*
 * Fades from one sprite node to the next and shares processor time among the running transitions.
 * Starting a transition registers it with the world scene and puts an animator under its key in
 * the manager. The manager runs animators in key order, and each calls transitOnce on its effect.
 * The blending itself happens in onDraw, one step per call, while _needsTransit is set.
 */
#include "game/world/scene/SpriteTransition.h"

#include "game/world/WorldScene.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>

namespace veldrane {

namespace {

double processorTime() {
    return platform::Clock::GetInstance().getProcessorTime();
}

// Clamps before narrowing to a byte, since a bare cast would turn -5 into 251.
ColorB withAlpha(ColorB color, int alpha) {
    color.a = static_cast<std::uint8_t>(std::clamp(alpha, 0, FadeEffect::MAX_ALPHA));
    return color;
}

} // namespace

void BaseTransitionEffect::addNode(Ref<scenegraph::SpriteNode> node) {
    _nodes.push_back(std::move(node));
    onNodeAdded(*_nodes.back());
}

// _current counts from 1, so anything outside 1 to the node count gives null.
scenegraph::SpriteNode* BaseTransitionEffect::currentNode() const {
    return _current >= 1 && _current <= _nodes.size() ? _nodes[_current - 1].get() : nullptr;
}

scenegraph::SpriteNode* BaseTransitionEffect::nextNode() const {
    return _nodes.empty() ? nullptr : _nodes[nextIndex() - 1].get();
}

void BaseTransitionEffect::onDraw() {
    if (!_needsTransit || _nodes.size() < 2)
        return;
    scenegraph::SpriteNode* current = currentNode();
    scenegraph::SpriteNode* next = nextNode();
    if (current && next)
        onTransit(*current, *next);
}

void BaseTransitionEffect::onTransitDone() {
    _current = nextIndex();
    _needsTransit = false;
}

// The node is already counted here, so the first one keeps its alpha and later ones start
// invisible.
void FadeEffect::onNodeAdded(scenegraph::SpriteNode& node) {
    if (nodeCount() > 1)
        node.setColor(withAlpha(node.getColor(), 0));
}

// If kStep were 20, an alpha of 50 would go to 30, 10 and 0, while the next node gets MAX_ALPHA
// less that value. At 0 the next node becomes the current one.
void FadeEffect::onTransit(scenegraph::SpriteNode& current, scenegraph::SpriteNode& next) {
    const int alpha = std::max(0, int(current.getColor().a) - kStep);
    current.setColor(withAlpha(current.getColor(), alpha));
    next.setColor(withAlpha(next.getColor(), MAX_ALPHA - alpha));
    if (alpha == 0)
        onTransitDone();
}

SpriteTransition::SpriteTransition(std::string key, std::unique_ptr<BaseTransitionEffect> effect)
    : _key(std::move(key)), _effect(effect ? std::move(effect) : std::make_unique<FadeEffect>()) {}

// The animator holds a bare pointer to _effect, so it must be removed before the members are
// destroyed.
SpriteTransition::~SpriteTransition() {
    if (_running)
        stop();
}

// Keys must be unique among running transitions: a second start under the same key replaces the
// first animator, and either stop removes it.
void SpriteTransition::start() {
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world->addTransition(*this);
    SpriteTransitionManager::GetInstance().addAnimator(_key, [effect = _effect.get()] { effect->transitOnce(); });
    _running = true;
}

void SpriteTransition::stop() {
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world->removeTransition(*this);
    if (SpriteTransitionManager* manager = SpriteTransitionManager::Existing())
        manager->removeAnimator(_key);
    _running = false;
}

SpriteTransitionManager::SpriteTransitionManager()
    : _budget(platform::Application::GetInstance().getUpdateInterval() * MAX_FRAME_PERCENT_FOR_ANIMATOR_UPDATE) {}

void SpriteTransitionManager::addAnimator(const std::string& key, std::function<void()> animator) {
    _animators[key] = std::move(animator);
}

void SpriteTransitionManager::removeAnimator(const std::string& key) {
    _animators.erase(key);
}

void SpriteTransitionManager::clearAll() {
    _animators.clear();
    _cursor.reset();
}

// Once kPassInterval has gone by, a pass starts at the first key; otherwise the last one goes on.
// With keys a, b and c and the budget spent after b, the next call resumes at c. The budget is
// checked only between animators, so one can overrun it.
void SpriteTransitionManager::runOnce() {
    const double start = processorTime();
    if (start - _lastPassStart >= kPassInterval) {
        _lastPassStart = start;
        _cursor = _animators.empty() ? std::nullopt : std::optional(_animators.begin()->first);
    }
    while (_cursor && processorTime() - start < _budget) {
        // The cursor is a key, so an animator removed meanwhile is passed over and the pass goes on after it.
        if (const auto found = _animators.find(*_cursor); found != _animators.end()) {
            // A copy, because the animator may remove its own entry while it runs.
            const std::function<void()> animator = found->second;
            animator();
        }
        const auto next = _animators.upper_bound(*_cursor);
        _cursor = next == _animators.end() ? std::nullopt : std::optional(next->first);
    }
}

} // namespace veldrane
