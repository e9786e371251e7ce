/*
 * Builds meshes and skeletal clips from JSON. A mesh's joints are read before its parts, because
 * both parents and parts name joints that are turned into indices at once. Boxes and triangle
 * lists both end up as plain triangles in a part, so users of a mesh handle a single form.
 */
#include "platform/scenegraph/mesh/Mesh.h"

#include "base/Numbers.h"
#include "base/math/Shapes.h"
#include "platform/scenegraph/assets/AssetData.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

void addBox(const Box& box, Mesh::Part& part) {
    // The bits of a corner's number choose the greater x, y and z.
    constexpr int kFaces[6][4] = {{4, 5, 7, 6}, {1, 0, 2, 3}, {5, 1, 3, 7}, {0, 4, 6, 2}, {6, 7, 3, 2}, {0, 1, 5, 4}};
    // Corner 5 is binary 101: greatest x, least y, greatest z.
    const auto corner = [&](int bits) {
        return Vector3f((bits & 1 ? box.max : box.min).x, (bits & 2 ? box.max : box.min).y,
                        (bits & 4 ? box.max : box.min).z);
    };
    // Each face lists its corners counter-clockwise as seen from outside, so the cross product of
    // a triangle's edges points outwards. MeshActor takes its shading normals from that order.
    for (const auto& face : kFaces) {
        part.triangles.push_back({corner(face[0]), corner(face[1]), corner(face[2])});
        part.triangles.push_back({corner(face[0]), corner(face[2]), corner(face[3])});
    }
}

void readTriangles(const AssetData& data, Mesh::Part& part) {
    const std::vector<AssetData> vertices = data["vertices"].items();
    for (const AssetData& triangle : data["triangles"].items()) {
        const auto vertex = [&](double index) {
            // Indices count from 0 and are checked before the conversion, while still a double.
            if (index < 0 || index >= static_cast<double>(vertices.size()))
                triangle.fail("names a vertex that is not there");
            return vertices[static_cast<std::size_t>(toInt(index))].vector();
        };
        const std::vector<double> indices = triangle.numbers(3, 3);
        part.triangles.push_back({vertex(indices[0]), vertex(indices[1]), vertex(indices[2])});
    }
}

std::optional<std::size_t> readJointName(const AssetData& data, const Mesh& mesh) {
    if (!data.isPresent())
        return {};
    // Searches only the joints read so far, so a parent's index is always below its child's. That
    // rules out cycles, and walks up the parents come to an end.
    const std::optional<std::size_t> joint = mesh.findJoint(data.text());
    if (!joint)
        data.fail("must name a joint declared before it");
    return joint;
}

} // namespace

Ref<Mesh> Mesh::Parse(std::string_view text) {
    const AssetData data = AssetData::FromJson(text);
    const auto mesh = make<Mesh>();
    for (const AssetData& joint : data["joints"].items())
        mesh->joints.push_back(
            {joint["name"].text(), readJointName(joint["parent"], *mesh), joint["position"].vector()});
    for (const AssetData& entry : data["parts"].items()) {
        Part part{readJointName(entry["joint"], *mesh), entry["color"].color(), {}};
        // A part may have a box, triangles or both, which add up.
        if (entry.has("box")) {
            const std::vector<double> n = entry["box"].numbers(6, 6);
            addBox({n[0], n[1], n[2], n[3], n[4], n[5]}, part);
        }
        readTriangles(entry, part);
        mesh->parts.push_back(std::move(part));
    }
    return mesh;
}

Ref<Mesh> Mesh::Placeholder() {
    const auto mesh = make<Mesh>();
    addBox({-0.5, 0, -0.5, 0.5, 1, 0.5}, mesh->parts.emplace_back());
    mesh->parts.back().color = {150, 150, 150};
    return mesh;
}

// With equal names the first joint wins.
std::optional<std::size_t> Mesh::findJoint(std::string_view name) const {
    const auto found = std::ranges::find(joints, name, &Joint::name);
    return found != joints.end() ? std::optional<std::size_t>(found - joints.begin()) : std::nullopt;
}

Ref<SkeletalClip> SkeletalClip::Parse(std::string_view text) {
    const AssetData data = AssetData::FromJson(text);
    const auto clip = make<SkeletalClip>();
    // A clip lasts as long as its longest track: ends at 0.5 and 1.2 give 1.2. A duration in the
    // file overrides this, be it longer or shorter.
    for (const AssetData& track : data["tracks"].items())
        clip->duration = std::max(clip->duration, clip->tracks.emplace_back(track).endTime());
    if (data.has("duration"))
        clip->duration = data["duration"].positive();
    return clip;
}

} // namespace veldrane::scenegraph
