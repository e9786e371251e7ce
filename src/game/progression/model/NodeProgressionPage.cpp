/*
 * Converts the page maps of a sheet into topics, dots and links with real coordinates.
 * `GetPageData` converts whatever it is given, while `GetLayout` goes through a store in the
 * Runtime, so that a page's dots and links are converted once and its topics on every call.
 * Rotation is applied to the coordinates before the topic keys are derived from them.
 */
#include "game/progression/model/NodeProgressionPage.h"

#include "base/Runtime.h"
#include "framework/data/StaticData.h"

#include <cmath>

namespace veldrane {

namespace {

Vector3f vectorOf(const Value& list) {
    return {list.at(0).number(), list.at(1).number(), list.at(2).number()};
}

NodeDependencies dependenciesOf(const Value& entry) {
    NodeDependencies dependencies;
    for (const Field& field : entry["dependencies"_k].fields())
        dependencies[field.key] = field.value.integer();
    return dependencies;
}

/// Records are const, so what the first conversion gave a page's dots and links is kept here.
struct KeptPageLayouts {
    struct Kept {
        std::vector<NodeDot> dots;
        std::vector<NodeLink> links;
    };
    // Keyed by the record's address, so a page is recognised only as the same object.
    std::map<const StaticData*, Kept> byPage;
};

NodeTopic topicOf(const Value& entry, bool horizontalRotate) {
    NodeTopic topic{.uid = entry["uid"_k].text(), .data = entry};
    Vector3f center = vectorOf(entry["world_center_data"_k]);
    if (horizontalRotate)
        NodeProgressionPage::HorizontalRotation(center);
    topic.world_center = center;
    return topic;
}

NodeDot dotOf(const Value& entry, bool horizontalRotate) {
    Vector3f center = vectorOf(entry["world_center_data"_k]);
    if (horizontalRotate)
        NodeProgressionPage::HorizontalRotation(center);
    return {dependenciesOf(entry), center};
}

NodeLink linkOf(const Value& entry, bool horizontalRotate) {
    NodeLink link{.dependencies = dependenciesOf(entry),
                  .from = vectorOf(entry["from_data"_k]),
                  .to = vectorOf(entry["to_data"_k])};
    // The middle may be taken before the turn, as rotation keeps middles: (0, 0) to (40, -100) has
    // its middle at (20, -50), which turns into (50, -20), halfway between the turned ends (0, 0)
    // and (100, -40).
    link.world_center = (link.from + link.to) * 0.5;
    if (horizontalRotate) {
        NodeProgressionPage::HorizontalRotation(link.world_center);
        NodeProgressionPage::HorizontalRotation(link.from);
        NodeProgressionPage::HorizontalRotation(link.to);
    }
    return link;
}

NodeTopics topicsOf(const Value& nodes, bool horizontalRotate) {
    NodeTopics topics;
    for (const Field& field : nodes.fields()) {
        NodeTopic topic = topicOf(field.value, horizontalRotate);
        // Taken from the centre after any rotation, so the order follows the page as it is shown.
        // Of two nodes with the same key the later one replaces the earlier.
        const std::int64_t key = NodeProgressionPage::NodeKey(*topic.world_center);
        topics.insert_or_assign(key, std::move(topic));
    }
    return topics;
}

} // namespace

NodePageMaps NodePageMaps::Of(const StaticData& page) {
    return {page.field("nodes"_k), page.field("passthrough_nodes"_k), page.field("links"_k)};
}

NodePageLayout NodeProgressionPage::GetPageData(const Value& nodes, const Value& passthrough_nodes, const Value& links,
                                                bool horizontalRotate) {
    NodePageLayout layout{.node_topics = topicsOf(nodes, horizontalRotate)};
    for (const Field& field : passthrough_nodes.fields())
        layout.node_dots.push_back(dotOf(field.value, horizontalRotate));
    for (const Field& field : links.fields())
        layout.node_links.push_back(linkOf(field.value, horizontalRotate));
    return layout;
}

NodePageLayout NodeProgressionPage::GetLayout(const StaticData& page, bool horizontalRotate) {
    const NodePageMaps maps = NodePageMaps::Of(page);
    auto& kept = Runtime::get<KeptPageLayouts>().byPage;
    auto found = kept.find(&page);
    if (found == kept.end()) {
        // Nodes are passed as empty, because the topics are converted separately below.
        NodePageLayout first = GetPageData({}, maps.passthrough_nodes, maps.links, horizontalRotate);
        found =
            kept.emplace(&page, KeptPageLayouts::Kept{std::move(first.node_dots), std::move(first.node_links)}).first;
    }
    // The dots and links are copied out, so a caller may move from its layout without emptying the
    // store.
    return {topicsOf(maps.nodes, horizontalRotate), found->second.dots, found->second.links};
}

void NodeProgressionPage::HorizontalRotation(Vector3f& vector) {
    // The right side is built in full before the assignment, so both parts read the old values:
    // (30, -200) becomes (200, -30). Applying it twice restores the vector.
    vector = {-vector.y, -vector.x, vector.z};
}

std::int64_t NodeProgressionPage::NodeKey(const Vector3f& world_center) {
    // For a centre of (100, -300) the row is 300, shifted to 2457600, and the key is 2457700.
    // Neighbouring rows lie 8192 apart, so rows keep their order only while x spans less than
    // that. The shift is done unsigned, where overflow wraps; from row 262144 on the result turns
    // negative.
    const auto row = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(-world_center.y)));
    const auto shifted = static_cast<std::int32_t>(row << 13);
    return std::int64_t(shifted) + std::llround(world_center.x);
}

} // namespace veldrane
