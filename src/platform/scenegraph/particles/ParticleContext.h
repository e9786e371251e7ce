#pragma once

#include "base/Random.h"
#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/graph/RenderQueue.h"
#include "platform/scenegraph/particles/ParticleEffect.h"

#include <map>

namespace veldrane::scenegraph {

enum class ParticleSpace {
    World,
    /// The world, with emitters that start out isometric.
    Isometric,
    /// Document pixels, y down. Effects still rise and fall as they do in the world.
    Document,
};

/// Runs emitters, which are known by handles of 0 or more. A handle is never used again, and one whose emitter has
/// ended is ignored.
class ParticleContext final : public Object, private Animated {
public:
    static constexpr std::string_view kUI = "UI";

    explicit ParticleContext(ParticleSpace space = ParticleSpace::World) : _space(space) {}

    /// Made on first use. Named contexts are in document space and are drawn above all documents.
    static Ref<ParticleContext> Named(std::string_view name);
    static void DrawNamed(gfx::Canvas& canvas);

    /// -1 when the effect cannot be had.
    int createEmitter(std::string_view effect, const Vector3f& position = {});
    /// Stops it emitting; its particles live out their time.
    void releaseEmitter(int handle);
    /// Ends it at once, particles and all.
    void killEmitter(int handle) { _emitters.erase(handle); }
    void killAllEmitters() { _emitters.clear(); }
    bool hasEmitter(int handle) const { return _emitters.contains(handle); }
    /// The positions of its living particles.
    std::vector<Vector3f> getParticles(int handle) const;

    /// All of these answer whether there is such an emitter.
    bool setEmitterPosition(int handle, const Vector3f& position);
    /// Has particles start anywhere in the box.
    bool setEmitterBounds(int handle, const RectF& box);
    /// Halves the height of the area in which they start, as on isometric ground.
    bool setIsometric(int handle, bool isometric = true);
    /// Turns particles towards the point until they fly there at `speed`; a greater intensity does so sooner.
    bool setAttractionPoint(int handle, const Vector3f& point, double intensity, double speed);
    bool setKillPoint(int handle, const Vector3f& point, double radius);

    /// Draws on the current `DrawTarget`.
    void draw(const Camera& camera);
    /// For a context in document space.
    void draw(gfx::Canvas& canvas);
    /// Adds the particles to a layer's queue, whose blending they take.
    void collect(RenderQueue& queue, const Placement& placement) const;

private:
    struct Particle {
        Vector3f position;
        Vector3f velocity;
        double life;
        double age = 0;
    };
    struct Attraction {
        Vector3f point;
        double intensity, speed;
    };
    struct KillZone {
        Vector3f point;
        double radius;
    };
    struct Emitter {
        Ref<const ParticleEffect> effect;
        Ref<gfx::Texture> texture;
        Vector3f position;
        Vector2f spread;
        bool isometric = false;
        bool emitting = true;
        double age = 0;
        /// Particles that are due but not yet made.
        double owed = 0;
        /// When its particles move on, at the effect's own rate.
        Steps steps;
        std::optional<Attraction> attraction;
        std::optional<KillZone> killZone;
        std::vector<Particle> particles;
    };

    bool advance(double dt) override;
    template <class Change> bool change(int handle, Change change);
    void emit(Emitter& emitter, double dt);
    Particle spawn(const Emitter& emitter);
    void move(const Emitter& emitter, Particle& particle, double dt) const;
    void collect(const Emitter& emitter, RenderQueue& queue, const Placement& placement) const;
    /// Takes a vector of an effect file, where y points up, into this context.
    Vector3f oriented(Vector2f vector) const;

    ParticleSpace _space;
    std::map<int, Emitter> _emitters;
    int _nextHandle = 0;
    /// Not the game's dice, whose throws must not depend on what is on screen.
    Random _dice;
    RenderQueue _queue;
};

} // namespace veldrane::scenegraph
