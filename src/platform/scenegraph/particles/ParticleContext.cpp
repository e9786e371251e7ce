/*
 * Simulates particle emitters held by handle and turns their living particles into quads for a
 * render queue. Creating an emitter wakes the context; from then on advance() moves the particles,
 * drops those whose life is over, makes new ones and finally erases emitters that have stopped and
 * are empty. Drawing changes none of that state: it reads the particles and fills either the
 * context's own queue or the one a layer passes in. Positions are stored in the context's space,
 * and oriented() converts between that space and the y-up axes of effects and quads.
 */
#include "platform/scenegraph/particles/ParticleContext.h"

#include "base/Numbers.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veldrane::scenegraph {

namespace {

// The limit holds for one emitter, not for the whole context.
constexpr std::size_t kMostParticles = 1000;

struct NamedContexts {
    std::map<std::string, Ref<ParticleContext>, std::less<>> byName;
};

double distanceToSegment(const Vector3f& point, const Vector3f& from, const Vector3f& to) {
    const Vector3f span = to - from;
    // Clamping keeps the nearest point between the two ends. From (0, 0, 0) to (10, 0, 0) with the
    // point at (4, 3, 0), `along` is 40 / 100 = 0.4, the nearest point is (4, 0, 0) and the
    // distance is 3. If both ends coincide, the lower bound on the divisor avoids 0 / 0 and the
    // result is the distance to that one point.
    const double along = clamp((point - from).dot(span) / std::max(span.getLengthSquared(), kF32Tolerance), 0, 1);
    return (from + span * along - point).getLength();
}

} // namespace

Ref<ParticleContext> ParticleContext::Named(std::string_view name) {
    // For a new name this inserts an empty entry, which is filled through the reference, so later
    // calls with that name share one context.
    Ref<ParticleContext>& context = Runtime::get<NamedContexts>().byName[std::string(name)];
    if (!context)
        context = make<ParticleContext>(ParticleSpace::Document);
    return context;
}

void ParticleContext::DrawNamed(gfx::Canvas& canvas) {
    for (const auto& [name, context] : Runtime::get<NamedContexts>().byName)
        context->draw(canvas);
}

int ParticleContext::createEmitter(std::string_view effectName, const Vector3f& position) {
    // A failed load returns before a handle is used up or an entry is made.
    const Ref<const ParticleEffect> effect = Assets::GetInstance().load<ParticleEffect>(effectName);
    if (!effect)
        return -1;
    Emitter& emitter = _emitters[_nextHandle];
    emitter.effect = effect;
    emitter.texture = gfx::TextureCache::GetInstance().get(effect->texture);
    emitter.position = position;
    emitter.spread = effect->spread;
    emitter.isometric = _space == ParticleSpace::Isometric;
    // The burst counts as particles already due, so the first emit() makes them even at a rate of
    // 0.
    emitter.owed = effect->burst;
    emitter.steps = Steps(effect->fps);
    // advance() returns false once no emitter is left, so a new one has to wake the context again.
    wake(this);
    return _nextHandle++;
}

// Shared path of the setters: runs the given change on the emitter, or answers false and touches
// nothing if the handle is unknown.
template <class Change> bool ParticleContext::change(int handle, Change change) {
    const auto found = _emitters.find(handle);
    if (found == _emitters.end())
        return false;
    change(found->second);
    return true;
}

void ParticleContext::releaseEmitter(int handle) {
    change(handle, [](Emitter& emitter) { emitter.emitting = false; });
}

std::vector<Vector3f> ParticleContext::getParticles(int handle) const {
    std::vector<Vector3f> positions;
    if (const auto found = _emitters.find(handle); found != _emitters.end())
        for (const Particle& particle : found->second.particles)
            positions.push_back(particle.position);
    return positions;
}

bool ParticleContext::setEmitterPosition(int handle, const Vector3f& position) {
    return change(handle, [&](Emitter& emitter) { emitter.position = position; });
}

bool ParticleContext::setEmitterBounds(int handle, const RectF& box) {
    return change(handle, [&](Emitter& emitter) {
        // spawn() picks offsets from -1 to 1 times the spread, so the spread is half the box and
        // the position its centre. A box at (10, 20) of 100 by 40 gives a spread of (50, 20)
        // around (60, 40).
        emitter.spread = Vector2f(box.size.w, box.size.h) / 2;
        emitter.position = {box.pos.x + emitter.spread.x, box.pos.y + emitter.spread.y, 0};
    });
}

bool ParticleContext::setIsometric(int handle, bool isometric) {
    return change(handle, [&](Emitter& emitter) { emitter.isometric = isometric; });
}

bool ParticleContext::setAttractionPoint(int handle, const Vector3f& point, double intensity, double speed) {
    // A negative intensity would make the share in move() negative and push velocities away from
    // the wanted one; 0 has no effect.
    return change(handle, [&](Emitter& emitter) { emitter.attraction = {point, std::max(intensity, 0.0), speed}; });
}

bool ParticleContext::setKillPoint(int handle, const Vector3f& point, double radius) {
    return change(handle, [&](Emitter& emitter) { emitter.killZone = {point, radius}; });
}

// In document space the sign of y flips: a gravity of (0, -10) becomes (0, 10), which still falls
// where y grows downwards. Applying it twice restores the vector, which the drawing code relies
// on.
Vector3f ParticleContext::oriented(Vector2f vector) const {
    return {vector.x, _space == ParticleSpace::Document ? -vector.y : vector.y, 0};
}

bool ParticleContext::advance(double dt) {
    for (auto& [handle, emitter] : _emitters) {
        // Without a step, this emitter is not yet due at its own rate and stays as it is.
        const std::optional<double> step = emitter.steps.take(dt);
        if (!step)
            continue;
        // Moving comes before emitting, so new particles are first seen where they were spawned,
        // at age 0.
        for (Particle& particle : emitter.particles)
            move(emitter, particle, *step);
        std::erase_if(emitter.particles, [](const Particle& particle) { return particle.age >= particle.life; });
        if (emitter.emitting)
            emit(emitter, *step);
    }
    // Done after the loop, because erasing the current entry inside it would invalidate the
    // iterator. A released emitter stays until its last particle has gone.
    std::erase_if(_emitters,
                  [](const auto& entry) { return !entry.second.emitting && entry.second.particles.empty(); });
    return !_emitters.empty();
}

void ParticleContext::emit(Emitter& emitter, double dt) {
    const ParticleEffect& effect = *emitter.effect;
    // After a long pause, no more are made than could still be alive.
    double seconds = std::min(dt, effect.life.to);
    // Uses the age before this step, so it must come before the age is raised. With a duration of
    // 1, an age of 0.9 and a step of 0.25, only 0.1 seconds still emit.
    if (effect.duration)
        seconds = clamp(*effect.duration - emitter.age, 0, seconds);
    emitter.age += dt;
    emitter.emitting = !effect.duration || emitter.age < *effect.duration;

    emitter.owed += effect.rate * seconds;
    for (; emitter.owed >= 1 && emitter.particles.size() < kMostParticles; --emitter.owed)
        emitter.particles.push_back(spawn(emitter));
    // Keeps the fraction for the next step: 2.75 owed makes two particles and leaves 0.75. Whole
    // particles that the limit held back are dropped instead of piling up.
    emitter.owed = std::fmod(emitter.owed, 1);
}

ParticleContext::Particle ParticleContext::spawn(const Emitter& emitter) {
    const auto pick = [this](const ParticleEffect::Span& span) { return _dice.number(span.from, span.to); };
    const ParticleEffect& effect = *emitter.effect;
    const Vector2f offset{pick({-1, 1}) * emitter.spread.x,
                          pick({-1, 1}) * emitter.spread.y * (emitter.isometric ? 0.5 : 1)};
    // Angles are turned into a direction with y up; oriented() then adapts it, so 90 degrees means
    // upwards in document space too.
    const double angle = pick(effect.angle) * std::numbers::pi / 180;
    // The lower bound on life keeps the division of age by life in collect() from being by zero.
    return {emitter.position + oriented(offset), oriented({std::cos(angle), std::sin(angle)}) * pick(effect.speed),
            std::max(pick(effect.life), kF32Tolerance)};
}

void ParticleContext::move(const Emitter& emitter, Particle& particle, double dt) const {
    particle.velocity += oriented(emitter.effect->gravity) * dt;
    if (const auto& pull = emitter.attraction) {
        const Vector3f wanted = (pull->point - particle.position).normalize() * pull->speed;
        // The exponential makes the approach independent of the step length: with an intensity of
        // 2, a step of 0.5 closes about 63% of the gap, and so do two steps of 0.25 if the wanted
        // velocity stays the same.
        particle.velocity += (wanted - particle.velocity) * (1 - std::exp(-pull->intensity * dt));
    }
    const Vector3f before = particle.position;
    particle.position += particle.velocity * dt;
    particle.age += dt;
    // Tests the whole path of this step, so a fast particle cannot jump over the zone. Setting the
    // age to the full life makes advance() remove it in the same step.
    if (const auto& zone = emitter.killZone;
        zone && distanceToSegment(zone->point, before, particle.position) <= zone->radius)
        particle.age = particle.life;
}

void ParticleContext::draw(const Camera& camera) {
    gfx::Canvas* canvas = DrawTarget::Current();
    if (!canvas)
        return;
    // Blending belongs to the effect, so the queue is begun and submitted once per emitter, in
    // order of handle and so of creation.
    for (const auto& [handle, emitter] : _emitters) {
        _queue.begin(camera, canvas->size(), {});
        collect(emitter, _queue, {});
        _queue.submit(*canvas, emitter.effect->additive ? gfx::kAdditiveBlend : gfx::kAlphaBlend);
    }
}

void ParticleContext::draw(gfx::Canvas& canvas) {
    // The other draw() finds its canvas through `DrawTarget::Current()`, so this target must live
    // until that call returns.
    const DrawTarget target(canvas);
    Camera camera;
    camera.setOrthographic(canvas.size(), {0, 1});
    draw(camera);
}

void ParticleContext::collect(RenderQueue& queue, const Placement& placement) const {
    for (const auto& [handle, emitter] : _emitters)
        collect(emitter, queue, placement);
}

void ParticleContext::collect(const Emitter& emitter, RenderQueue& queue, const Placement& placement) const {
    const ParticleEffect& effect = *emitter.effect;
    const Vector3f right = queue.camera().getRight();
    const Vector3f up = queue.camera().getUp();
    for (const Particle& particle : emitter.particles) {
        // Runs from 0 at birth towards 1; particles that reach their full life are erased by
        // advance() before they can be drawn.
        const double share = particle.age / particle.life;
        const double half = std::lerp(effect.size.from, effect.size.to, share) / 2;
        // Turns a stored document position back to y up, so (30, 40) becomes (30, -40). oriented()
        // sets z to 0, hence the separate term that restores it.
        const Vector3f centre = oriented(Vector2f(particle.position)) + Vector3f(0, 0, particle.position.z);
        Quad quad;
        // The corners are built from the camera's own axes, so the quad faces the camera. `half`
        // is half an edge: a size going from 8 to 0 gives an edge of 4 and a half of 2 at
        // mid-life.
        quad.kTopLeft = centre + (up - right) * half;
        quad.kTopRight = centre + (up + right) * half;
        quad.kBottomRight = centre - (up - right) * half;
        quad.kBottomLeft = centre - (up + right) * half;
        queue.addQuad(placement, quad, {emitter.texture.get()},
                      gfx::Rgba(effect.startColor).mix(effect.endColor, share));
    }
}

} // namespace veldrane::scenegraph
