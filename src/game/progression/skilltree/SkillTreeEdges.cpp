/*
 * Builds the lines between placed nodes and lights those that lead to unlocked ones. placeEdges
 * turns the link table into edges keyed by tag. processAllEdges starts at each newly unlocked
 * node, and visitNode follows edges upwards and sideways, collecting them until highlightEdgePath
 * meets an unlocked node and lights them. Both steps must put the two ends in the same order when
 * they form a tag, or the walk finds no edge. visitNode yields, so a pass runs inside a scheduler
 * task and can be cancelled midway.
 */
#include "framework/core/tasks/TaskScheduler.h"
#include "game/progression/model/NodeViewModel.h"
#include "game/progression/skilltree/SkillTreeScene.h"

#include <cmath>

namespace veldrane {

namespace {

struct LinkEnds {
    int r1, c1, r2, c2;
};

std::optional<int> wholeNumber(std::string_view text) {
    const std::optional<double> number = Value(text).optionalNumber();
    // A fraction is refused, not cut: 2.5 has the floor 2, which differs, so the result is none.
    if (!number || std::floor(*number) != *number)
        return std::nullopt;
    return static_cast<int>(*number);
}

/// The destination's grid key, ";" and the origin's; none unless it gives four whole numbers.
std::optional<LinkEnds> parseLinkKey(std::string_view key) {
    const auto semicolon = key.find(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    const auto split = [](std::string_view gridKey) -> std::optional<std::pair<int, int>> {
        const auto comma = gridKey.find(',');
        if (comma == std::string_view::npos)
            return std::nullopt;
        const auto row = wholeNumber(gridKey.substr(0, comma));
        const auto column = wholeNumber(gridKey.substr(comma + 1));
        if (!row || !column)
            return std::nullopt;
        return std::pair(*row, *column);
    };
    const auto destination = split(key.substr(0, semicolon));
    const auto origin = split(key.substr(semicolon + 1));
    if (!destination || !origin)
        return std::nullopt;
    // The key names the destination first, but the ends are stored origin first: "7,3;5,3" gives
    // r1=5, c1=3, r2=7, c2=3.
    return LinkEnds{origin->first, origin->second, destination->first, destination->second};
}

bool isGridColumn(int column) {
    return column == 1 || column == 3 || column == 5;
}

bool isConnector(const Ref<SkillTreeNodeBase>& node) {
    return node && dynamic_cast<const SkillTreeConnector*>(node.get());
}

} // namespace

void SkillTreeScene::placeEdges(const Value& links) {
    for (const Field& link : links.fields()) {
        std::optional<LinkEnds> ends = parseLinkKey(link.key);
        if (!ends)
            continue;
        auto [r1, c1, r2, c2] = *ends;
        // The upper end becomes the owner whichever way the link was written: "7,3;5,3" and
        // "5,3;7,3" both get the tag "5-3-7-3" and make one edge.
        if (r1 > r2) {
            std::swap(r1, r2);
            std::swap(c1, c2);
        }
        // Within a row the centre comes first, because visitNode looks such lines up by a tag that
        // begins with column 3. "4,3;4,1" becomes 4,3 to 4,1, a LEFT line.
        if (r1 == r2 && c2 == 3) {
            std::swap(r1, r2);
            std::swap(c1, c2);
        }
        if (!isGridColumn(c1) || !isGridColumn(c2))
            continue;
        const Ref<SkillTreeNodeBase> owner = nodeAt(r1, c1);
        const Ref<SkillTreeNodeBase> farEnd = nodeAt(r2, c2);
        // The constructor of SkillTreeEdge calls its owner at once, so a link with a missing end
        // has to be dropped before.
        if (!owner || !farEnd)
            continue;
        // Rows 6 to 7 take the short piece, rows 5 to 7 the long one.
        const auto kind = r1 == r2       ? (c1 > c2 ? SkillTreeNodeBase::EDGES::LEFT : SkillTreeNodeBase::EDGES::RIGHT)
                          : r2 - r1 == 1 ? SkillTreeNodeBase::EDGES::BOTTOM_SHORT
                                         : SkillTreeNodeBase::EDGES::BOTTOM;
        const std::string tag = SkillTreeEdge::GetTagFor(r1, c1, r2, c2);
        edges[tag] = make<SkillTreeEdge>(owner, kind, tag, farEnd);
    }
}

void SkillTreeScene::processAllEdges(bool zoom_to_latest) {
    Ref<SkillTreeNodeBase> lowest;
    Ref<SkillTreeNodeBase> lowestOpen;
    int lowestRow = 0;
    int lowestOpenRow = 0;
    // Walking a copy keeps the loop valid if the grid changes while visitNode has yielded.
    for (const auto& [row, columns] : std::map(nodes)) {
        for (const auto& [column, node] : columns) {
            if (curUnlockedNodes.contains(node.get()) || node->isLocked())
                continue;
            std::vector<Ref<SkillTreeEdge>> walk;
            // A cancelled walk can leave entries behind, and these would keep the new walk from
            // visiting their nodes.
            _walking.clear();
            visitNode(node, walk);
            // Only a finished walk counts: a pass that is cancelled in the middle leaves the node to the next one.
            curUnlockedNodes.insert(node.get());
            if (!lowest || row > lowestRow) {
                lowest = node;
                lowestRow = row;
            }
            const auto* real = dynamic_cast<const SkillTreeNode*>(node.get());
            // Of the nodes finished in this pass, the zoom prefers the lowest that still has
            // levels to gain; if there is none, it takes the lowest of them all.
            if (real && !real->isMaxedOut() && (!lowestOpen || row > lowestOpenRow)) {
                lowestOpen = node;
                lowestOpenRow = row;
            }
        }
    }
    if (!zoom_to_latest)
        return;
    if (const Ref<SkillTreeNodeBase> target = lowestOpen ? lowestOpen : lowest)
        zoomToUid(target->getViewModel() ? std::string_view(target->getViewModel()->uid) : "", target, true);
}

void SkillTreeScene::visitNode(const Ref<SkillTreeNodeBase>& node, std::vector<Ref<SkillTreeEdge>>& edge_list) {
    const auto position = node->gridPosition();
    if (!position || position->first <= 0 || position->second <= 0)
        return;
    const auto [r, c] = *position;
    TaskScheduler::GetInstance().yield();
    _walking.insert(node.get());

    // Answers whether the visit ends here.
    const auto step = [&](int row, int column, const std::string& tag) {
        const auto edge = edges.find(tag);
        const Ref<SkillTreeNodeBase> upper = nodeAt(row, column);
        if (edge == edges.end() || !upper)
            return false;
        edge_list.push_back(edge->second);
        if (highlightEdgePath(upper, edge_list))
            return true;
        // A centre node and the connector beside it lead to each other. Without this check their
        // visits would call each other without end.
        if (!_walking.contains(upper.get()))
            visitNode(upper, edge_list);
        return false;
    };
    const auto walk = [&] {
        // A neighbour directly above takes precedence: the line over two rows is tried only when
        // the row between is empty in this column, and not from a connector.
        if (r > 1 && nodeAt(r - 1, c)) {
            if (step(r - 1, c, SkillTreeEdge::GetTagFor(r - 1, c, r, c)))
                return;
        } else if (r > 2 && !node->isConnectorNode() && nodeAt(r - 2, c)) {
            if (step(r - 2, c, SkillTreeEdge::GetTagFor(r - 2, c, r, c)))
                return;
        }
        // From the centre only connectors are followed sideways, while a side node turns to
        // whatever stands in the centre.
        if (c == 3) {
            if (isConnector(nodeAt(r, 1)) && step(r, 1, SkillTreeEdge::GetTagFor(r, 3, r, 1)))
                return;
            if (isConnector(nodeAt(r, 5)) && step(r, 5, SkillTreeEdge::GetTagFor(r, 3, r, 5)))
                return;
        } else if (c == 1 || c == 5) {
            step(r, 3, SkillTreeEdge::GetTagFor(r, 3, r, c));
        }
    };
    walk();
    _walking.erase(node.get());
}

bool SkillTreeScene::highlightEdgePath(const Ref<SkillTreeNodeBase>& upper_node,
                                       const std::vector<Ref<SkillTreeEdge>>& edge_list) {
    // While the path still ends at a locked node nothing is lit, and visitNode goes on from there.
    if (edge_list.empty() || upper_node->isLocked())
        return false;
    for (const Ref<SkillTreeEdge>& edge : edge_list) {
        edge->highlight();
        // highlightEdge switches the corner of the owner only, so a connector at the far end is
        // switched here.
        if (isConnector(edge->dest_node_base_ref))
            edge->dest_node_base_ref->toggle(true);
    }
    return true;
}

void SkillTreeScene::resetAllEdges() {
    // With the record of finished nodes gone, the next processAllEdges walks from every unlocked
    // node again.
    curUnlockedNodes.clear();
    for (const auto& [tag, edge] : edges) {
        edge->dehighlight();
        if (isConnector(edge->dest_node_base_ref))
            edge->dest_node_base_ref->toggle(false);
    }
}

} // namespace veldrane
