#pragma once

#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/mesh/Light.h"
#include "platform/scenegraph/mesh/Mesh.h"

namespace veldrane::scenegraph {

/// The programs of a mesh, by file name. None is run, but a mesh whose main program has "shadow" in its name is drawn
/// as one.
struct MeshPrograms {
    std::string main = {};
    std::string shadow = {};
    std::string depthPrepass = {};
};

/// Shows a mesh as flat-shaded triangles. The mesh's joints are nodes below it, under their own names.
class MeshActor : public Node {
public:
    MeshActor(std::string name, std::string_view model);

    /// False when the model could not be had and placeholders are off.
    bool hasMesh() const { return static_cast<bool>(_mesh); }
    MeshPrograms& programs() { return _programs; }
    /// A mesh with lights of its own ignores those of its scene.
    void addLight(Ref<Light> light) { _lights.push_back(std::move(light)); }
    /// In the order they were added.
    const std::vector<Ref<Light>>& lights() const { return _lights; }
    /// Has the node move with the joint, or with the whole mesh if it has no such joint.
    void attachToJoint(Ref<Node> node, std::string_view joint);

protected:
    /// The clip must fit the mesh by its joints' names; its other tracks are passed over.
    void pose(const SkeletalClip& clip, double time);
    void resetPose();

private:
    void collectContent(RenderQueue& queue, const Placement& placement) const override;
    Bounds contentBounds() const override;
    /// From the part's own space to this node's.
    Matrix4f partMatrix(const Mesh::Part& part) const;

    Ref<const Mesh> _mesh;
    /// Of each part in its own space, made on first use.
    mutable std::vector<Bounds> _partBounds;
    std::vector<Ref<Node>> _joints;
    std::vector<Ref<Light>> _lights;
    MeshPrograms _programs;
};

} // namespace veldrane::scenegraph
