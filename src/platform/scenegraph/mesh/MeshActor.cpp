/*
 * Shows a mesh by turning its parts into world-space triangles, each lit with one colour. The
 * constructor makes a node for each joint, in the mesh's order, so one index serves both lists.
 * Posing moves those nodes, and partMatrix() reads them back for drawing and for bounds. Without a
 * mesh there are no joints, and the methods draw, pose and measure nothing.
 */
#include "platform/scenegraph/mesh/MeshActor.h"

#include "base/Strings.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/RenderQueue.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

constexpr gfx::Rgba kShadowColor{0, 0, 0, 70};
/// Without any light, a mesh is lit from the camera and is this bright where it faces away.
constexpr double kUnlitBrightness = 0.45;

gfx::Rgba illumination(const Vector3f& normal, std::span<const Ref<Light>> lights, const Camera& camera) {
    // Stays empty if each light is null or off, which counts as having no light. A single light
    // that is on, however dark, prevents the fallback.
    std::optional<ColorF> sum;
    for (const Ref<Light>& light : lights) {
        if (!light || !light->on)
            continue;
        // Negated because the direction is the way the light travels: a face looking straight at
        // the light gets 1. Faces turned away get 0 instead of a negative share, but still the
        // ambient colour.
        const double facing = std::max(0.0, -normal.dot(Vector3f(light->direction).normalize()));
        sum = sum.value_or(ColorF()) + light->ambient + light->diffuse * facing;
    }
    if (!sum)
        sum = ColorF(1, 1, 1) * (kUnlitBrightness - (1 - kUnlitBrightness) * normal.dot(camera.getForward()));
    return ColorF(sum->r, sum->g, sum->b);
}

} // namespace

MeshActor::MeshActor(std::string name, std::string_view model)
    : Node(std::move(name)), _mesh(Assets::GetInstance().load<Mesh>(model)) {
    if (!_mesh)
        return;
    // Parents come before their children in the mesh, so the parent's node already exists here.
    for (const Mesh::Joint& joint : _mesh->joints) {
        _joints.push_back(make<Node>(joint.name));
        (joint.parent ? *_joints[*joint.parent] : *this).addChild(_joints.back());
    }
    resetPose();
}

void MeshActor::attachToJoint(Ref<Node> node, std::string_view joint) {
    const std::optional<std::size_t> index = _mesh ? _mesh->findJoint(joint) : std::nullopt;
    (index ? *_joints[*index] : *this).addChild(std::move(node));
}

// Back to the mesh's own joint positions, without rotation or scaling.
void MeshActor::resetPose() {
    for (std::size_t index = 0; index < _joints.size(); ++index) {
        _joints[index]->setPosition(_mesh->joints[index].position);
        _joints[index]->setRotation({});
        _joints[index]->setScale({1, 1, 1});
    }
}

// Joints without a track keep their present pose, so call resetPose() when changing clips.
void MeshActor::pose(const SkeletalClip& clip, double time) {
    for (const Track& track : clip.tracks)
        if (const std::optional<std::size_t> joint = _mesh ? _mesh->findJoint(track.target()) : std::nullopt)
            track.apply(*_joints[*joint], time);
}

Matrix4f MeshActor::partMatrix(const Mesh::Part& part) const {
    Matrix4f matrix;
    // Multiplies from the part's joint outwards: for a hand on an arm, hand * arm. It stops below
    // this node, whose own placement the caller adds. A part without a joint gets the unchanged
    // matrix.
    for (std::optional<std::size_t> joint = part.joint; joint; joint = _mesh->joints[*joint].parent)
        matrix = matrix * _joints[*joint]->getTransform().getTransformMatrix();
    return matrix;
}

void MeshActor::collectContent(RenderQueue& queue, const Placement& placement) const {
    if (!_mesh)
        return;
    const bool isShadow = strings::contains(_programs.main, "shadow");
    const std::span<const Ref<Light>> lights = _lights.empty() ? queue.lights() : _lights;

    std::vector<RenderQueue::Triangle> triangles;
    for (const Mesh::Part& part : _mesh->parts) {
        const Matrix4f world = partMatrix(part) * placement.world;
        // A negative determinant, as from a scale of -1 on one axis, turns the winding round.
        // Swapping two corners restores it, so that the normal still points outwards.
        const bool mirrored = world.xAxis().cross(world.yAxis()).dot(world.zAxis()) < 0;
        for (const auto& corners : part.triangles) {
            const Vector3f a = world.transformVector(corners[0]);
            const Vector3f b = world.transformVector(corners[mirrored ? 2 : 1]);
            const Vector3f c = world.transformVector(corners[mirrored ? 1 : 2]);
            // The normal comes from the transformed corners, so it stays right under uneven
            // scaling, and serves the whole triangle.
            const gfx::Rgba light = illumination((b - a).cross(c - a).normalize(), lights, queue.camera());
            triangles.push_back({{a, b, c}, isShadow ? kShadowColor : light * part.color});
        }
    }
    queue.addMesh(placement, triangles);
}

Bounds MeshActor::contentBounds() const {
    Bounds bounds;
    if (!_mesh)
        return bounds;
    // A part's own bounds never change; only the pose of its joints moves them.
    if (_partBounds.size() != _mesh->parts.size()) {
        // Filled once, as the mesh is set only in the constructor.
        _partBounds.clear();
        for (const Mesh::Part& part : _mesh->parts) {
            Bounds own;
            for (const auto& corners : part.triangles)
                for (const Vector3f& corner : corners)
                    own.add(corner);
            _partBounds.push_back(own);
        }
    }
    // Moves each part's bounds instead of its corners, which is cheap enough to repeat for each
    // pose but may give a larger result than the triangles need.
    for (std::size_t index = 0; index < _mesh->parts.size(); ++index)
        bounds.add(_partBounds[index].transformed(partMatrix(_mesh->parts[index])));
    return bounds;
}

} // namespace veldrane::scenegraph
