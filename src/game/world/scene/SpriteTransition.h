#pragma once

#include "base/Runtime.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

namespace scenegraph {
class SpriteNode;
}

/// Shows the sprite nodes of one group one at a time, passing from one to the next when asked.
class BaseTransitionEffect {
public:
    virtual ~BaseTransitionEffect() = default;

    void addNode(Ref<scenegraph::SpriteNode> node);
    std::size_t nodeCount() const { return _nodes.size(); }
    /// Each drawn frame.
    void onDraw();
    scenegraph::SpriteNode* currentNode() const;
    scenegraph::SpriteNode* nextNode() const;
    /// From 1, back to 1 after the last; 1 while there are no nodes.
    std::size_t nextIndex() const { return _nodes.empty() ? 1 : _current % _nodes.size() + 1; }
    void onTransitDone();
    /// Asks for one passage to the next node.
    void transitOnce() { _needsTransit = true; }
    void stop() { _needsTransit = false; }
    bool isTransiting() const { return _needsTransit; }
    std::size_t current() const { return _current; }

protected:
    virtual void onNodeAdded(scenegraph::SpriteNode&) {}
    virtual void onTransit(scenegraph::SpriteNode& /*current*/, scenegraph::SpriteNode& /*next*/) {}

private:
    std::vector<Ref<scenegraph::SpriteNode>> _nodes;
    std::size_t _current = 1;
    bool _needsTransit = false;
};

/// Cross-fades: the shown node loses 16 of its alpha each drawn frame, and the next one gains what it loses.
class FadeEffect final : public BaseTransitionEffect {
public:
    static constexpr int MAX_ALPHA = 255;
    static constexpr int kStep = 16;

protected:
    void onNodeAdded(scenegraph::SpriteNode& node) override;
    void onTransit(scenegraph::SpriteNode& current, scenegraph::SpriteNode& next) override;
};

/// A group of sprite nodes of one tile that take turns, under the tile's key.
class SpriteTransition final {
public:
    explicit SpriteTransition(std::string key, std::unique_ptr<BaseTransitionEffect> effect = {});
    ~SpriteTransition();
    SpriteTransition(const SpriteTransition&) = delete;
    SpriteTransition& operator=(const SpriteTransition&) = delete;

    void start();
    void stop();
    void onDraw() { _effect->onDraw(); }
    void addNode(Ref<scenegraph::SpriteNode> node) { _effect->addNode(std::move(node)); }
    std::size_t nodeCount() const { return _effect->nodeCount(); }
    BaseTransitionEffect& effect() const { return *_effect; }
    const std::string& key() const { return _key; }

private:
    std::string _key;
    std::unique_ptr<BaseTransitionEffect> _effect;
    bool _running = false;
};

/// Starts the next passage of every running transition, once in each pass, a pass beginning at most every 5 seconds
/// and spread over frames within a hundredth of each.
class SpriteTransitionManager final : public Singleton<SpriteTransitionManager> {
public:
    static constexpr double MAX_FRAME_PERCENT_FOR_ANIMATOR_UPDATE = 0.01;
    static constexpr double kPassInterval = 5;

    SpriteTransitionManager();

    void addAnimator(const std::string& key, std::function<void()> animator);
    void removeAnimator(const std::string& key);
    void clearAll();
    void runOnce();
    /// Processor seconds a run may take.
    double budget() const { return _budget; }

private:
    std::map<std::string, std::function<void()>> _animators;
    std::optional<std::string> _cursor;
    double _budget;
    double _lastPassStart = 0;
};

} // namespace veldrane
