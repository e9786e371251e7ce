#pragma once

#include "framework/render/camera/CameraScroller.h"
#include "framework/render/effects/MapLoader.h"
#include "game/progression/model/NodeProgressionPage.h"

namespace veldrane {

namespace scenegraph {
class CompositeSprite;
class TileMap;
} // namespace scenegraph

/// Where the camera of a node page may look, in world units.
struct NodeCameraInfo {
    Vector3f left_bottom;
    Vector3f top_right;
    double ortho_w = 0;
    double ortho_h = 0;
    /// The camera's view, as wide as the page at the window's aspect ratio.
    double cam_width = 0;
    double cam_height = 0;
};

/// What a node page draws, as the content loader makes it of a page layout.
struct NodePageContents {
    struct Dimensions {
        Vector3f world_top_left;
        Vector3f world_bottom_right;
    };
    struct Anchor {
        Vector3f world_top;
    };

    /// The corners of the padded camera area.
    Dimensions dimensions;
    /// Where the tip above the tree is anchored; none for a page without one.
    std::optional<Anchor> tip;
    /// Each with its box and its definition's id.
    NodeTopics node_topics;
    std::vector<NodeDot> node_dots;
    std::vector<NodeLink> node_links;
    NodeCameraInfo camera_info;
    ScrollGeometry scroller_info;
    /// The same, without the room that the offset adds; the top offset still counts.
    ScrollGeometry scroller_info_without_offset;
    /// What a page kind's loader adds for its own widgets, by name (an instant-research button, a reset button).
    std::map<std::string, Anchor, std::less<>> anchors;
};

/// Turns the layout of one node page into its contents: the node boxes, the dots and links, the tip and the camera and
/// scroller settings that frame the page. Each tree kind derives one that names its static pages and its node
/// template, and may make room for its own widgets. A page with a static layout takes it; any other is read from the
/// map file under `filename`.
class NodeProgressionContentLoader : public Object {
public:
    struct Corners {
        Vector3f left_bottom;
        Vector3f top_right;
    };
    struct Padding {
        Vector3f top;
        Vector3f bottom;
    };
    struct TipPlacement {
        NodePageContents::Anchor tip;
        Corners corners;
    };
    /// What a map file gives.
    struct MapNodes {
        NodeTopics node_topics;
        std::vector<NodeDot> node_dots;
        std::vector<NodeLink> node_links;
    };

    NodeProgressionContentLoader() = default;

    /// The composite template that draws one node; its quad sizes every node's box.
    virtual std::string _getCompositeReference() const = 0;
    /// The static page of that uid, whose page maps give the layout; null for none.
    virtual const NodePageRecord* _getNodeProgressionPage(std::string_view page_uid) const = 0;

    /// `file` is read only when the uid names no static page. `offset` widens the camera area at both ends, and
    /// `top_offset` makes room above the content.
    virtual NodePageContents load(const std::string& file, std::string_view page_uid, const Vector3f& offset,
                                  const Vector3f& top_offset);
    /// Closes the map file and drops the template. A page kind lets go of its own things first, then calls this.
    virtual void unload();

    /// The map object property that names a node: "uid".
    virtual std::string _getTopicUidName() const { return "uid"; }
    /// The name of the path nodes that become dots: "dot".
    virtual std::string _getDotName() const { return "dot"; }
    /// A page kind makes its own room first, then calls this, which makes the page at least 319.5 units wide.
    virtual Corners _applyAdjustments(Corners corners) const;
    virtual Padding _getPadding() const;
    /// Puts the tip 35 units above the top and raises the top by as much.
    virtual TipPlacement _addTip(Corners corners) const;
    /// Gives each topic its box and id, and drops those that no definition knows.
    virtual void _processNodeLayout(NodeTopics& node_topics);

    NodeCameraInfo _getCameraInfo(Corners corners, const Vector3f& offset, const Vector3f& top_offset) const;
    static ScrollGeometry _getScrollerInfo(const NodeCameraInfo& camera_info);
    MapNodes _loadNodes(const scenegraph::TileMap& map) const;
    /// Made on first use and kept until `unload`.
    const Ref<scenegraph::CompositeSprite>& _getNodeProgressionTemplate();

    /// The name under which a map file is opened; each page kind sets its own.
    std::string filename;

protected:
    MapLoader map_loader;

private:
    Ref<scenegraph::CompositeSprite> _composite;
};

} // namespace veldrane
