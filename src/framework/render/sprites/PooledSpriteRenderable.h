/*
 * Keeps a sprite's properties in place while the sprite that shows them comes and goes.
 * `borrowObj` takes one from the pool with the shared properties and brings it to UPDATE;
 * `returnObj` gives it back, also at UNLOAD and CLEANUP. In between, updates and hit tests go to
 * the borrowed sprite; without one, updates do nothing and hit tests miss.
 */
#pragma once

#include "framework/core/containers/PoolFactory.h"
#include "framework/render/sprites/SpriteRenderable.h"

namespace veldrane {

/// Holds the place of a sprite, which it borrows from a pool once the place is in view.
template <class Sprite> class Pooled final : public Sprite, public CameraPoolable {
public:
    using Pool = PoolFactory<Sprite>;
    using EVENT = BasicRenderable::EVENT;

    /// `trigger_in_camera` gets the borrowed sprite whenever the place is found in view.
    Pooled(SpriteProps look, Ref<Pool> factory, std::function<void(Sprite&)> trigger_in_camera = {})
        : Sprite(std::move(look)), _factory(std::move(factory)), _triggerInCamera(std::move(trigger_in_camera)) {}

    // Null while nothing is borrowed.
    const Ref<Sprite>& getInstance() const { return _instance; }

    void update() override {
        if (_instance)
            _instance->update();
    }

    bool hitTest(const scenegraph::Camera& camera, PointF window_position) const override {
        return _instance && _instance->hitTest(camera, window_position);
    }

    void unload() override { returnObj(); }

    void cleanup() override {
        // The sprite goes back first, while the factory is still there to take it.
        returnObj();
        _factory.reset();
        _triggerInCamera = nullptr;
        Sprite::cleanup();
    }

    void borrowObj() override {
        if (_instance)
            return;
        _instance = _factory->borrowObj(this->_spriteProps);
        // Needed before LOAD, which looks for the ancestor to attach to.
        _instance->setParent(this->getParent().get());
        // Only a sprite that is still in CONSTRUCT accepts INITIALIZE. A reused one that is past
        // it skips LOAD too and goes straight to UPDATE.
        if (_instance->trigger(EVENT::INITIALIZE))
            _instance->trigger(EVENT::LOAD);
        _instance->trigger(EVENT::UPDATE);
    }

    void returnObj() override {
        // `_instance` is emptied before the factory is called, so a second return does nothing.
        if (_instance)
            _factory->returnObj(std::exchange(_instance, nullptr));
    }

    void inCamera() override {
        if (_triggerInCamera && _instance && _instance->canTrigger(EVENT::UPDATE))
            _triggerInCamera(*_instance);
    }

private:
    Ref<Pool> _factory;
    std::function<void(Sprite&)> _triggerInCamera;
    Ref<Sprite> _instance;
};

using PooledSpriteRenderable = Pooled<SpriteRenderable>;
using PooledSpriteLinkRenderable = Pooled<SpriteLinkRenderable>;

} // namespace veldrane
