/*
 * Builds everything a node page needs to be drawn and scrolled, from either a static page record
 * or a map file. Both sources end in the same topics, dots, links and raw corners. The corners
 * then pass through a fixed chain: least width, tip, padding and offsets, and finally the scroller
 * values. Each step works on the result of the one before, so their order decides the final frame.
 * The map file and the node template stay held until `unload`.
 */
#include "game/progression/model/NodeProgressionContentLoader.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/StaticData.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRGraphics.h"
#include "platform/scenegraph/graph/CompositeSprite.h"

namespace veldrane {

namespace {

/// The page's least width, around x = 0.
constexpr double kHalfLeastWidth = 159.75;
constexpr double kTipHeight = 35;

// Without points both corners are the origin, which `_applyAdjustments` later widens to the least
// width, so an empty page still gets a frame.
NodeProgressionContentLoader::Corners cornersOf(const std::vector<Vector3f>& points) {
    const auto bounds = collections::GetBounds(points);
    if (!bounds)
        return {};
    return {{bounds->left.x, bounds->bottom.y, bounds->bottom.z}, {bounds->right.x, bounds->top.y, bounds->top.z}};
}

NodeDependencies pathDependencies(const std::string& group) {
    // The path's node itself at level 1.
    return {{group, 0}};
}

} // namespace

NodePageContents NodeProgressionContentLoader::load(const std::string& file, std::string_view page_uid,
                                                    const Vector3f& offset, const Vector3f& top_offset) {
    NodePageContents contents;
    Corners corners;
    if (const NodePageRecord* page = _getNodeProgressionPage(page_uid)) {
        NodePageLayout layout = page->getLayout();
        // Must run before the edges are gathered: it fills the four edge points of each topic it
        // keeps and erases the rest, so the dereferences below find a value. Dots and links do not
        // count towards the corners.
        _processNodeLayout(layout.node_topics);
        std::vector<Vector3f> edges;
        for (const auto& [key, topic] : layout.node_topics) {
            for (const auto& point : {topic.world_top, topic.world_left, topic.world_bottom, topic.world_right})
                edges.push_back(*point);
        }
        corners = cornersOf(edges);
        contents.node_topics = std::move(layout.node_topics);
        contents.node_dots = std::move(layout.node_dots);
        contents.node_links = std::move(layout.node_links);
    } else {
        map_loader.open(file, filename);
        // If no map was opened, the contents stay without nodes and the corners stay at the
        // origin, yet the camera is still worked out below.
        if (map_loader.map) {
            MapNodes read = _loadNodes(*map_loader.map);
            _processNodeLayout(read.node_topics);
            // A map is framed by its own extents and not by the node boxes, so dropped nodes do
            // not shrink the page.
            corners = {map_loader.map->getMinExtents(), map_loader.map->getMaxExtents()};
            contents.node_topics = std::move(read.node_topics);
            contents.node_dots = std::move(read.node_dots);
            contents.node_links = std::move(read.node_links);
        }
    }

    corners = _applyAdjustments(corners);
    const TipPlacement tipped = _addTip(corners);
    contents.tip = tipped.tip;
    contents.camera_info = _getCameraInfo(tipped.corners, offset, top_offset);
    contents.scroller_info = _getScrollerInfo(contents.camera_info);
    const NodeCameraInfo& camera = contents.camera_info;
    // The camera holds bottom left and top right, while the dimensions want top left and bottom
    // right, so x and y are paired crosswise.
    contents.dimensions = {{camera.left_bottom.x, camera.top_right.y, camera.top_right.z},
                           {camera.top_right.x, camera.left_bottom.y, camera.left_bottom.z}};
    // The camera is worked out a second time, because the offset enters both corners and the view
    // height follows from the resulting width.
    contents.scroller_info_without_offset = _getScrollerInfo(_getCameraInfo(tipped.corners, {}, top_offset));
    return contents;
}

void NodeProgressionContentLoader::unload() {
    map_loader.close();
    _composite.reset();
}

NodeProgressionContentLoader::Corners NodeProgressionContentLoader::_applyAdjustments(Corners corners) const {
    // Each side is widened on its own: a page from x = -100 to 200 becomes -159.75 to 200, no
    // longer centred on 0.
    corners.top_right.x = std::max(corners.top_right.x, kHalfLeastWidth);
    corners.left_bottom.x = std::min(corners.left_bottom.x, -kHalfLeastWidth);
    return corners;
}

NodeProgressionContentLoader::Padding NodeProgressionContentLoader::_getPadding() const {
    // The x of the top padding goes to the right edge and that of the bottom padding to the left
    // edge, so both carry the same side margin.
    const double side = DeviceConfig::isTablet() ? 20 : 10;
    return {{side, 50, 0}, {side, 125, 0}};
}

NodeProgressionContentLoader::TipPlacement NodeProgressionContentLoader::_addTip(Corners corners) const {
    // Uses the adjusted corners: for x from -159.75 to 200 and a top of 300, the tip stands at
    // (20.125, 335) and the top rises to 335.
    const double centerX = (corners.left_bottom.x + corners.top_right.x) / 2;
    TipPlacement placement{.tip = {Vector3f(centerX, corners.top_right.y, 0) + Vector3f(0, kTipHeight, 0)},
                           .corners = corners};
    placement.corners.top_right.y += kTipHeight;
    return placement;
}

NodeCameraInfo NodeProgressionContentLoader::_getCameraInfo(Corners corners, const Vector3f& offset,
                                                            const Vector3f& top_offset) const {
    const Padding padding = _getPadding();
    // The top padding is added and the bottom one subtracted, so a positive offset pushes both
    // corners outwards. The top offset moves the upper corner only.
    const Vector3f top = padding.top + top_offset + offset;
    const Vector3f bottom = padding.bottom + offset;
    NodeCameraInfo info{.left_bottom = corners.left_bottom - bottom, .top_right = corners.top_right + top};
    info.ortho_w = info.top_right.x - info.left_bottom.x;
    info.ortho_h = info.top_right.y - info.left_bottom.y;
    info.cam_width = info.ortho_w;
    const SizeF window = ZRGraphics::getWindowSize();
    // Keeps the window's aspect ratio: corners at x = -159.75 and 159.75 with side margins of 10
    // give a width of 339.5, and a 1000 by 2000 window then a height of 679. A window without
    // width would divide by zero, so the page's own height is used instead.
    info.cam_height = window.w > 0 ? info.cam_width / window.w * window.h : info.ortho_h;
    return info;
}

ScrollGeometry NodeProgressionContentLoader::_getScrollerInfo(const NodeCameraInfo& camera_info) {
    return {.cam_width = camera_info.cam_width,
            .cam_height = camera_info.cam_height,
            .scroll_left = camera_info.left_bottom.x,
            .scroll_bottom = camera_info.left_bottom.y,
            .scroll_width = camera_info.ortho_w,
            .scroll_height = camera_info.ortho_h};
}

NodeProgressionContentLoader::MapNodes NodeProgressionContentLoader::_loadNodes(const scenegraph::TileMap& map) const {
    MapNodes read;
    const std::string uidName = _getTopicUidName();
    for (const scenegraph::MapObject& object : map.getObjects()) {
        const std::optional<std::string> uid = object.getProperty(uidName);
        if (!uid || uid->empty())
            continue;
        // Keys count the stored topics from 0, so objects without a uid leave no gap.
        const auto key = static_cast<std::int64_t>(read.node_topics.size());
        read.node_topics.emplace(key, NodeTopic{.uid = *uid, .world_center = object.translation});
    }
    const std::string dotName = _getDotName();
    for (const Ref<const scenegraph::Path>& path : map.getPaths()) {
        // A path's name serves as the uid its dots and links depend on, and a link needs two ends,
        // so unnamed or shorter paths give nothing.
        if (path->name.empty() || path->nodes.size() < 2)
            continue;
        const NodeDependencies dependencies = pathDependencies(path->name);
        const auto& points = path->nodes;
        // Each pass handles a point and the link to its successor: three points give two links.
        // The last point starts no link, so its dot is added after the loop.
        for (std::size_t j = 0; j + 1 < points.size(); ++j) {
            if (points[j].name == dotName)
                read.node_dots.push_back({dependencies, points[j].position});
            read.node_links.push_back({dependencies, points[j].position, points[j + 1].position,
                                       (points[j].position + points[j + 1].position) * 0.5});
        }
        if (points.back().name == dotName)
            read.node_dots.push_back({dependencies, points.back().position});
    }
    return read;
}

// Runs once for a set of topics: it takes the centre away, and a topic without a centre is erased,
// so a second run would drop them all.
void NodeProgressionContentLoader::_processNodeLayout(NodeTopics& node_topics) {
    for (auto topic = node_topics.begin(); topic != node_topics.end();) {
        const StaticData* definition = StaticData::FetchByUID(topic->second.uid);
        if (!definition || !topic->second.world_center) {
            // Erasing returns the next iterator, which is why only the kept branch advances by
            // itself.
            topic = node_topics.erase(topic);
            continue;
        }
        const Vector3f center = *std::exchange(topic->second.world_center, std::nullopt);
        const Quad quad = _getNodeProgressionTemplate()->getLocalQuad();
        const auto bounds = *collections::GetBounds(
            std::vector{quad.getTopLeft(), quad.getBottomLeft(), quad.getBottomRight(), quad.getTopRight()});
        // The quad is relative to the node's centre: with a quad from y = -20 to 20, a centre at y
        // = -300 gives a top of -280 and a bottom of -320. Each point moves along one axis only
        // and so lies in the middle of its edge.
        topic->second.world_top = center + Vector3f(0, bounds.top.y, 0);
        topic->second.world_bottom = center + Vector3f(0, bounds.bottom.y, 0);
        topic->second.world_left = center + Vector3f(bounds.left.x, 0, 0);
        topic->second.world_right = center + Vector3f(bounds.right.x, 0, 0);
        topic->second.id = definition->id();
        ++topic;
    }
}

const Ref<scenegraph::CompositeSprite>& NodeProgressionContentLoader::_getNodeProgressionTemplate() {
    if (!_composite)
        _composite = make<scenegraph::CompositeSprite>(_getCompositeReference());
    return _composite;
}

} // namespace veldrane
