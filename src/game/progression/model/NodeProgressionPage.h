#pragma once

#include "base/Value.h"
#include "base/math/Vector.h"
#include "framework/data/StaticData.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace veldrane {

/// Each source node's level, by uid, on which a dot or a link depends. Level 0 stands for the node itself at level 1.
using NodeDependencies = std::map<std::string, int, std::less<>>;

/// One node of a free-layout page. Its box is given by the middles of its four edges (x to the right, y upwards).
struct NodeTopic {
    std::string uid;
    /// The numeric id of the definition of that uid, once the content loader has found it.
    int id = 0;
    /// Where the layout placed it; the content loader replaces it by the box.
    std::optional<Vector3f> world_center;
    std::optional<Vector3f> world_top;
    std::optional<Vector3f> world_bottom;
    std::optional<Vector3f> world_left;
    std::optional<Vector3f> world_right;
    /// The sheet's entry, for the fields that a page kind reads besides.
    Value data;
};

/// A point on the way between nodes.
struct NodeDot {
    NodeDependencies dependencies;
    Vector3f world_center;
};

/// A line between two points.
struct NodeLink {
    NodeDependencies dependencies;
    Vector3f from;
    Vector3f to;
    /// The middle of the line.
    Vector3f world_center;
};

/// The node topics by key: for a sheet's page, the key of `NodeProgressionPage::NodeKey`, so that ascending keys go
/// row by row from the top and left to right; for a map file, the order of its objects.
using NodeTopics = std::map<std::int64_t, NodeTopic>;

/// What a page definition's maps give once they are converted.
struct NodePageLayout {
    NodeTopics node_topics;
    std::vector<NodeDot> node_dots;
    std::vector<NodeLink> node_links;
};

/// The page maps of a progression page as the sheets give them: `nodes`, `passthrough_nodes` and `links`, each keyed by
/// grid position ("row,column", a link by "destination;origin"), with the `uid` of each node and the coordinates of
/// the free layout (`world_center_data` of nodes and pass-through nodes, `from_data` and `to_data` of links).
struct NodePageMaps {
    /// Any of them may be absent and then counts as empty.
    static NodePageMaps Of(const StaticData& page);

    Value nodes;
    Value passthrough_nodes;
    Value links;
};

/// Turns the page maps of a sheet into the free layout of its page.
class NodeProgressionPage {
public:
    /// Each collection may be absent. With `horizontalRotate` a vertical page is turned into a horizontal one.
    static NodePageLayout GetPageData(const Value& nodes, const Value& passthrough_nodes, const Value& links,
                                      bool horizontalRotate = false);
    /// The layout of a page definition. Records are const, so the dots and links of the first conversion are kept for
    /// the life of the Runtime and later calls leave them where it put them; the node topics are converted anew.
    static NodePageLayout GetLayout(const StaticData& page, bool horizontalRotate = false);
    /// x' = -y, y' = -x.
    static void HorizontalRotation(Vector3f& vector);
    /// (-y, as a 32-bit integer, shifted left by 13 with the 32-bit wrap) + x.
    static std::int64_t NodeKey(const Vector3f& world_center);
};

/// The base of the sheet classes whose rows define the pages of a tree: `class ResearchPage final : public
/// StaticRecord<ResearchPage, NodePageRecord>`.
class NodePageRecord : public StaticData {
public:
    /// The page's layout, by its page maps.
    NodePageLayout getLayout(bool horizontalRotate = false) const {
        return NodeProgressionPage::GetLayout(*this, horizontalRotate);
    }
};

} // namespace veldrane
