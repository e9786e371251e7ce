#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/math/Quaternion.h"
#include "game/cityscene/actors/CityVehicleData.h"

#include <string>
#include <variant>
#include <vector>

namespace veldrane {

namespace scenegraph {
class AnimatedMeshActor;
class Camera;
class Node;
class ParticleContext;
class PathMover;
class TileMap;
struct Path;
} // namespace scenegraph

/// A person or machine that travels a path of the city map as an animated mesh.
class CityVehicle final : public Object {
public:
    struct RandomFacing {};
    /// A point of the map, or any direction.
    using Facing = std::variant<Vector3f, RandomFacing>;

    /// Where a new mesh waits, off the map, until it knows its heading.
    static constexpr double INITIAL_OFFSET = 2000;
    /// In percent.
    static constexpr int EXCITED_SOUND_CHANCE = 30;

    /// Empty for an unknown kind, without a model and a clip, and when the map lacks the path that was picked.
    static Ref<CityVehicle> Create(const scenegraph::TileMap& map, std::string_view type, int idx,
                                   Ref<scenegraph::ParticleContext> cxt, const VehicleModel* model = nullptr);
    /// The turn about the y axis from facing down the map to facing along a unit vector.
    static double HeadingAngle(const Vector3f& direction);

    CityVehicle(const VehicleKind& data, const VehicleModel& model, const Ref<const scenegraph::Path>& path,
                Ref<scenegraph::ParticleContext> cxt);
    ~CityVehicle() override;

    /// Also sets it moving.
    void addToLayer(const Ref<scenegraph::Node>& layer);
    void removeFromLayer();
    /// Leaves it with nothing to show or to move.
    void free();

    /// For every frame. It also honours `stop`.
    void adjustYPosition();
    void replaceModel(const VehicleModel& model);
    void faceToCoords(const Facing& facing);
    void stopMovement();
    void startMovement();

    /// Whether the actor reacts. The position is in device coordinates.
    bool touch(const scenegraph::Camera& camera, PointF position);
    bool touchedInRadius(const scenegraph::Camera& camera, PointF position) const;

    const VehicleModel& model() const { return _model; }
    bool isStopped() const { return _stopped; }
    /// Its trip is over, and its owner is to drop it.
    bool isFinished() const { return _finished; }
    const Ref<scenegraph::Node>& group_node() const { return _group; }
    const Ref<scenegraph::AnimatedMeshActor>& vehicle_node() const { return _mesh; }

    std::string type;
    /// The spawner's running number.
    int idx = 0;
    /// Asks it to halt once it is on its path, and then to face `stopped_direction`.
    bool stop = false;
    std::optional<Facing> stopped_direction;
    /// A word for the name of the touch sound.
    std::string gender;
    /// Its emitters in the particle context.
    std::vector<int> fx;

private:
    void createVehicleWithMesh();
    Ref<scenegraph::AnimatedMeshActor> createMesh();
    void freeVehicleNode();
    void freeFx();
    void unpark();
    void updateDirection();
    Quaternion nextWobble();
    void turnTo(const Quaternion& heading);
    void playPokeSound() const;
    void onPokeAnimFinished();

    const VehicleKind& _data;
    VehicleModel _model;
    double _speed;
    std::optional<int> _dir_count;
    std::optional<double> _last_rotation;
    bool _stopped = false;
    bool _finished = false;
    Ref<scenegraph::ParticleContext> _cxt;
    Ref<scenegraph::Node> _group;
    Ref<scenegraph::AnimatedMeshActor> _mesh;
    Ref<scenegraph::AnimatedMeshActor> _shadow;
    Ref<scenegraph::PathMover> _mover;
    Connection _velocityChanged;
    /// Connected while the touch reaction plays.
    Connection _poked;
};

} // namespace veldrane
