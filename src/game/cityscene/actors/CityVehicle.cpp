/*
 * Moves a lit mesh along a path of the tile map. Create checks the kind, model and path; the
 * constructor then sets up a mover, whose velocity signal runs updateDirection, and parks the mesh
 * aside until it has a real heading. Nothing moves before addToLayer, which places the group and
 * starts the mover. Halting takes two steps: stop is a request, which adjustYPosition carries out,
 * and _stopped says that it has happened. free ends the actor and may be called repeatedly.
 */
#include "game/cityscene/actors/CityVehicle.h"

#include "base/Numbers.h"
#include "base/Random.h"
#include "base/Strings.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "game/cityscene/CityDepth.h"
#include "platform/scenegraph/map/PathMover.h"
#include "platform/scenegraph/map/TileMap.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <cmath>
#include <numbers>

namespace veldrane {

using namespace scenegraph;

namespace {

constexpr Vector3f kXAxis{1, 0, 0};
constexpr Vector3f kYAxis{0, 1, 0};
// The velocity by which updateDirection recognises a mover that has not taken a step.
constexpr Vector3f kVelocityBeforeFirstStep{1, 1, 1};
constexpr Vector3f kParked{CityVehicle::INITIAL_OFFSET, CityVehicle::INITIAL_OFFSET, 0};
constexpr double kShadowDepth = 60;

Ref<Light> createLight() {
    const auto light = make<Light>("Light0", 0);
    light->position = {0, 1000, 20000};
    light->direction = {0, 0, -1};
    light->ambient = {0.37, 0.37, 0.37};
    light->diffuse = {1, 1, 1};
    light->specular = {0.5, 0.5, 0.5};
    return light;
}

int randomIndex(std::size_t count) {
    // Both ends can be rolled, so a count of 3 gives 0 to 2. The count must be at least 1.
    return Random::GetInstance().integer(0, static_cast<int>(count) - 1);
}

} // namespace

Ref<CityVehicle> CityVehicle::Create(const TileMap& map, std::string_view type, int idx, Ref<ParticleContext> cxt,
                                     const VehicleModel* model) {
    const VehicleKind* kind = CityVehicleData::GetKind(type);
    if (!kind)
        return {};
    // A model from the caller wins over the kind's own, which is how people of one kind differ by
    // gender and state.
    const VehicleModel& chosen = model ? *model : kind->model;
    if (chosen.Model.empty() || chosen.AnimName.empty())
        return {};
    const Ref<const Path> path = map.getPath(kind->Paths[static_cast<std::size_t>(randomIndex(kind->Paths.size()))]);
    if (!path)
        return {};

    const auto vehicle = make<CityVehicle>(*kind, chosen, path, std::move(cxt));
    vehicle->type = type;
    vehicle->idx = idx;
    return vehicle;
}

// Gives the angle in radians from the direction (0, -1), positive towards positive x: (1, 0) gives
// half of pi, (-1, 0) minus half of pi, and (0, 1) pi. The direction must have unit length. The
// clamp catches rounding just past 1, for which acos has no result.
double CityVehicle::HeadingAngle(const Vector3f& direction) {
    const double angle = std::acos(clamp(-direction.y, -1, 1));
    return direction.x < 0 ? -angle : angle;
}

// What the kind leaves open is rolled here: a speed from 40 to 60, the starting node and the
// progress from it.
CityVehicle::CityVehicle(const VehicleKind& data, const VehicleModel& model, const Ref<const Path>& path,
                         Ref<ParticleContext> cxt)
    : _data(data), _model(model), _speed(data.Speed ? *data.Speed : Random::GetInstance().integer(40, 60)),
      _dir_count(data.UpdateDirectionCount), _cxt(std::move(cxt)), _group(make<Node>()),
      _mover(make<PathMover>(path, data.StartingNode ? *data.StartingNode : randomIndex(path->nodes.size()))) {
    _mover->setProgress(data.StartingProgress ? *data.StartingProgress : Random::GetInstance().number());
    _velocityChanged = _mover->onVelocityChanged.connect([this] { updateDirection(); });
    createVehicleWithMesh();
    _mesh->setPosition(kParked);
}

CityVehicle::~CityVehicle() {
    free();
}

Ref<AnimatedMeshActor> CityVehicle::createMesh() {
    const auto mesh = make<AnimatedMeshActor>(std::string(_data.Name), _model.Model);
    const double scale = _data.meshScale();
    mesh->playSkeleton(std::string(_model.AnimName));
    mesh->setScale({scale, scale, scale});
    mesh->addLight(createLight());
    _group->addChild(mesh);
    return mesh;
}

void CityVehicle::createVehicleWithMesh() {
    _mesh = createMesh();
    // The shadow is a second copy of the mesh, drawn with another program. Kinds without an offset
    // have none, so _shadow may be null.
    if (!_data.ShadowOffset)
        return;
    _shadow = createMesh();
    _shadow->setPosition({_data.ShadowOffset->x, _data.ShadowOffset->y, kShadowDepth});
    _shadow->programs().main = "mesh_shadow.prog";
}

void CityVehicle::freeVehicleNode() {
    // The connection belongs to the mesh that is about to go, and would otherwise leave the actor
    // counted as poked.
    _poked.disconnect();
    _group->removeAllChildren();
    _mesh.reset();
    _shadow.reset();
}

void CityVehicle::freeFx() {
    // Emptying the list first makes sure that no emitter is killed twice.
    for (const int emitter : std::exchange(fx, {}))
        _cxt->killEmitter(emitter);
}

void CityVehicle::free() {
    // The group doubles as the sign that the actor is still alive. It is reset last, because the
    // steps before it still use it.
    if (!_group)
        return;
    removeFromLayer();
    freeFx();
    freeVehicleNode();
    _velocityChanged.disconnect();
    _mover.reset();
    _group.reset();
}

void CityVehicle::addToLayer(const Ref<Node>& layer) {
    // Set by hand so that the group enters the layer at the mover's place, not where it was
    // before.
    _group->setPosition(_mover->getPosition());
    layer->addChild(_group);
    _group->follow(_mover);
    startMovement();
    updateDirection();
}

void CityVehicle::removeFromLayer() {
    if (!_group)
        return;
    _group->removeFromParent();
    _group->follow(nullptr);
}

void CityVehicle::adjustYPosition() {
    const Vector3f position = _group->getPosition();
    // Depth is taken half a sprite further along y than the group: a sprite 40 high at y 100 is
    // sorted as if at 120.
    _group->setPosition({position.x, position.y, getAdjustedDepthForY(position.y + _data.SpriteSize.y / 2)});

    if (_stopped || !stop)
        return;
    // A zero in x or y is read as a mover without a place yet, so the halt waits for a later call.
    if (const Vector3f onPath = _mover->getPosition(); onPath.x != 0 && onPath.y != 0)
        stopMovement();
}

void CityVehicle::unpark() {
    // Acts only on a mesh that is still parked, so repeated calls change nothing.
    if (_mesh->getPosition() == kParked)
        _mesh->setPosition({0, 0, _data.Depth});
}

void CityVehicle::updateDirection() {
    Vector3f velocity = _mover->getVelocity();
    // A halted actor keeps the facing it was given, whatever the mover reports.
    if (_stopped || velocity == kVelocityBeforeFirstStep)
        return;
    unpark();
    // Counts the turns that are left; a kind without a count turns without limit. From 2, two
    // turns are made, and the third call asks for a halt and, unless the kind loops, marks the
    // actor as finished.
    if (_dir_count && *_dir_count <= 0) {
        stop = true;
        _finished = !_data.Loop;
        return;
    }

    // Works on a local copy, so the scaling alters the heading but not the movement.
    velocity.y *= CityVehicleData::VEHICLE_SPRITE_Y_SCALE;
    turnTo(Quaternion(kYAxis, HeadingAngle(velocity.normalize())) * nextWobble());
    // Turns made outside a layer do not use up the count.
    if (_dir_count && _group->getParent())
        --*_dir_count;
}

Quaternion CityVehicle::nextWobble() {
    if (!_data.bumpX)
        return {};
    const double kept = *_data.bumpX;
    // Each roll is blended into the last value, so the tilt drifts and does not jump. With 0.9
    // kept, a last value of 0.05 and a roll of -35, the result is 0.045 - 0.005 = 0.04. The first
    // call gives 0.
    _last_rotation =
        _last_rotation ? *_last_rotation * kept + (1 - kept) * Random::GetInstance().integer(-50, 50) / 700 : 0;
    return {kXAxis, *_last_rotation};
}

void CityVehicle::turnTo(const Quaternion& heading) {
    const Quaternion rotation = Quaternion(kXAxis, -std::numbers::pi * CityVehicleData::VEHICLE_CAMERA_ROT) * heading;
    if (_mesh)
        _mesh->setRotation(rotation);
    if (_shadow)
        _shadow->setRotation(rotation);
}

void CityVehicle::faceToCoords(const Facing& facing) {
    const Vector3f* point = std::get_if<Vector3f>(&facing);
    // A facing that holds no point, or an actor without a mover, gets a random heading.
    if (!point || !_mover) {
        turnTo(Quaternion(kYAxis, Random::GetInstance().integer(0, 360)));
        return;
    }
    const Vector3f way = *point - _mover->getPosition();
    turnTo(Quaternion(kYAxis, HeadingAngle(Vector3f(way.x, way.y, 0).normalize())));
}

void CityVehicle::replaceModel(const VehicleModel& model) {
    const bool looksTheSame = model.Model == _model.Model && model.AnimName == _model.AnimName;
    // Taken over even when the looks match, since other fields such as PokeAnimName may differ.
    _model = model;
    if (looksTheSame)
        return;
    // Clears both the request and the halt, but does not start the mover. spawnSoldiers does that
    // through addToLayer.
    stop = _stopped = false;
    freeVehicleNode();
    freeFx();
    createVehicleWithMesh();
}

void CityVehicle::stopMovement() {
    // One that halts before its first step would otherwise never come into view.
    unpark();
    if (stopped_direction)
        faceToCoords(*stopped_direction);
    // Set before the mover stops, so that a change of velocity signalled by the stop cannot undo
    // the facing just chosen.
    _stopped = true;
    _mover->stop();
}

void CityVehicle::startMovement() {
    _stopped = false;
    _mover->start(_speed);
}

bool CityVehicle::touchedInRadius(const Camera& camera, PointF position) const {
    return _mesh && _mesh->hitTest(camera, ZRGraphics::deviceToWindow(position));
}

bool CityVehicle::touch(const Camera& camera, PointF position) {
    // A model without a gesture never reacts, and a second touch is refused while a gesture is
    // running.
    if (_model.PokeAnimName.empty() || _poked || !touchedInRadius(camera, position))
        return false;
    playPokeSound();
    // Must not loop, because the actor walks on only when this animation reports its end.
    _mesh->playSkeleton(std::string(_model.PokeAnimName), {.loop = false});
    stopMovement();
    _poked = _mesh->onAnimationFinished.connect([this](const std::string&) { onPokeAnimFinished(); });
    return true;
}

void CityVehicle::playPokeSound() const {
    if (_data.SoundName.empty())
        return;
    std::string name(_data.SoundName);
    // A SoundName of "poke" and the gender "male" give "pokeMale", with "pokeMaleExcited" as the
    // excited version.
    if (!gender.empty())
        name += strings::upper(gender.substr(0, 1)) + gender.substr(1);
    const SoundEntry excited = Sounds::find(name + "Excited");
    // Without an excited version the plain sound is played, whatever the roll.
    const bool isExcited = Random::GetInstance().integer(0, 99) < EXCITED_SOUND_CHANCE && excited;
    AudioEngine::GetInstance().playSound(isExcited ? excited : Sounds::find(name));
}

void CityVehicle::onPokeAnimFinished() {
    _poked.disconnect();
    // Leaves stop as it was, so an actor that had been told to halt does so again at the next
    // adjustYPosition.
    startMovement();
    _mesh->playSkeleton(std::string(_model.AnimName));
}

} // namespace veldrane
