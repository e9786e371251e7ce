/*
 * Lays the nodes of a page out in the named slots of one prefab and scrolls to them. loadTreeFor
 * spawns runTreeLoad, which places nodes and connectors, joins them with edges, sizes the scroller
 * and lights the open paths. Placing a node takes its slot out of allNodesInPrefab, so what
 * remains there can be hidden. A load and a later edge pass share tree_loader_task, so a new one
 * cancels the one before; updateNodes, however, lets a running load finish and apply the refresh
 * itself.
 */
#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/StaticData.h"
#include "framework/render/prefabs/PrefabScroller.h"
#include "game/progression/model/NodeProgressionPage.h"
#include "game/progression/model/NodeViewModel.h"
#include "game/progression/skilltree/SkillTreeScene.h"
#include "platform/scenegraph/graph/Node.h"

#include <cmath>

namespace veldrane {

namespace {

/// Rows and columns of a grid key such as "7,3"; none unless both are whole numbers.
std::optional<std::pair<int, int>> parseGridKey(std::string_view key) {
    const auto comma = key.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto whole = [](std::string_view part) -> std::optional<int> {
        const std::optional<double> number = Value(part).optionalNumber();
        if (!number || std::floor(*number) != *number)
            return std::nullopt;
        return static_cast<int>(*number);
    };
    const auto row = whole(key.substr(0, comma));
    const auto column = whole(key.substr(comma + 1));
    if (!row || !column)
        return std::nullopt;
    return std::pair(*row, *column);
}

std::optional<SkillTreeScene::NODE_POS> slotOfColumn(int column) {
    switch (column) {
    case 1: return SkillTreeScene::NODE_POS::LEFT;
    case 3: return SkillTreeScene::NODE_POS::CENTER;
    case 5: return SkillTreeScene::NODE_POS::RIGHT;
    default: return std::nullopt;
    }
}

} // namespace

// Two rows share an index, the second with the ending "_short": row 7 in the centre gives index 3
// and "research_tree_node3", row 8 on the left gives "research_tree_node3_left_short". Rows count
// from 1; zero or less has no name.
std::optional<std::string> SkillTreeScene::getNodeName(int row, NODE_POS slot) {
    if (row <= 0)
        return std::nullopt;
    const int index = (row - 1) / 2;
    const bool isShort = (row - 1) % 2 == 1;
    std::string name = "research_tree_node" + std::to_string(index);
    if (slot == NODE_POS::LEFT)
        name += "_left";
    else if (slot == NODE_POS::RIGHT)
        name += "_right";
    if (isShort)
        name += "_short";
    return name;
}

void SkillTreeScene::fetchAllNodesInPrefab() {
    if (!allNodesInPrefab.empty() || !treePrefab)
        return;
    for (int row = 1;; ++row) {
        for (const NODE_POS slot : {NODE_POS::CENTER, NODE_POS::LEFT, NODE_POS::RIGHT}) {
            const std::string name = *getNodeName(row, slot);
            if (const Ref<scenegraph::Node> node = treePrefab->findNamedSubNode(name))
                allNodesInPrefab[name] = node;
        }
        // The first row without a right slot ends the search, so the prefab needs a right slot in
        // each row that is followed by another. The centre and left slots of that last row are
        // still taken.
        if (!allNodesInPrefab.contains(*getNodeName(row, NODE_POS::RIGHT)))
            break;
    }
}

Ref<SkillTreeNodeBase> SkillTreeScene::nodeAt(int row, int column) const {
    const auto inRow = nodes.find(row);
    if (inRow == nodes.end())
        return {};
    const auto found = inRow->second.find(column);
    return found == inRow->second.end() ? nullptr : found->second;
}

Ref<SkillTreeNodeBase> SkillTreeScene::createNode(const Ref<scenegraph::Node>& slot, const std::string& grid_key,
                                                  const Ref<NodeViewModel>& view_model) {
    return make<SkillTreeNode>(slot, grid_key, view_model);
}

void SkillTreeScene::loadTreeFor(const StaticData* page, bool zoom_to_latest) {
    cancelTreeLoad();
    // A refresh that waited for the old load is dropped with it, as the new load asks for the view
    // models afresh.
    _refreshAfterLoad = false;
    _treeTaskIsLoad = true;
    // Sheet records keep their address for the life of the Runtime, so the pointer stays good.
    tree_loader_task =
        TaskScheduler::GetInstance().spawn(guard([this, page, zoom_to_latest] { runTreeLoad(page, zoom_to_latest); }));
}

void SkillTreeScene::runTreeLoad(const StaticData* page, bool zoom_to_latest) {
    // Without a page the present tree stays as it is, and onNodesLoaded is still called.
    if (!page) {
        log::critical("Missing node progression page");
        onNodesLoaded();
        return;
    }
    discardTree();
    int maxRow = 0;
    fetchAllNodesInPrefab();
    const NodePageMaps maps = NodePageMaps::Of(*page);
    // The order matters: nodes come before connectors and so win a cell named in both tables, and
    // edges need both ends in place. The scroller needs the lowest row and must exist before
    // processAllEdges can zoom.
    placeNodes(maps.nodes, false, maxRow);
    placeNodes(maps.passthrough_nodes, true, maxRow);
    placeEdges(maps.links);
    setUpPrefabScroller(maxRow);
    for (const auto& [name, slot] : allNodesInPrefab)
        slot->setVisible(false);
    processAllEdges(zoom_to_latest);
    // A refresh that came while the tree was being laid out waited for it, so that the tree is whole.
    if (std::exchange(_refreshAfterLoad, false))
        refreshNodes();
    // Cleared only after the held refresh, which must still count as part of the load: it then
    // runs its edge pass in this task instead of cancelling the task it runs in.
    _treeTaskIsLoad = false;
    onNodesLoaded();
}

void SkillTreeScene::discardTree() {
    for (const auto& [row, columns] : nodes) {
        // Ends pointer loads and rotating texts that would otherwise go on for nodes no longer in
        // the tree.
        for (const auto& [column, node] : columns)
            node->discard();
    }
    nodes.clear();
    edges.clear();
    // Entries go by node address, so an old one could match a new node and keep its paths unlit.
    curUnlockedNodes.clear();
}

void SkillTreeScene::placeNodes(const Value& entries, bool connectors, int& max_row) {
    // The fields are gathered first, so that reading the table is over before the first yield
    // below.
    std::vector<Field> fields;
    for (Field field : entries.fields())
        fields.push_back(std::move(field));
    for (const Field& entry : fields) {
        const auto position = parseGridKey(entry.key);
        if (!position)
            continue;
        const auto [row, column] = *position;
        // Counted before the column is checked, so an entry in a column without a slot still adds
        // to the height of the tree.
        max_row = std::max(max_row, row);
        const auto slot = slotOfColumn(column);
        if (!slot)
            continue;
        const auto found = allNodesInPrefab.find(*getNodeName(row, *slot));
        if (found == allNodesInPrefab.end())
            continue;
        const Ref<scenegraph::Node> slotNode = found->second;
        // A slot serves one entry: a second entry for the same cell finds nothing and is skipped.
        // The reference is copied out above because erasing ends the life of the map's own.
        allNodesInPrefab.erase(found);
        if (connectors) {
            nodes[row][column] = make<SkillTreeConnector>(slotNode, entry.key);
        } else {
            const Ref<NodeViewModel> view_model =
                page_view_model ? page_view_model->getNodeViewModel(entry.value["uid"_k].text()) : nullptr;
            nodes[row][column] = createNode(slotNode, entry.key, view_model);
        }
        TaskScheduler::GetInstance().yieldOnFrameTimeExceeded();
    }
}

void SkillTreeScene::updateNodes() {
    // Cancelling a load that is under way would leave the tree half built: the load takes the refresh at its end.
    if (isLoading()) {
        _refreshAfterLoad = true;
        return;
    }
    refreshNodes();
}

void SkillTreeScene::refreshNodes() {
    for (const auto& [row, columns] : nodes) {
        for (const auto& [column, node] : columns) {
            // Connectors have no view model and are passed over.
            if (!node->getViewModel() || !page_view_model)
                continue;
            if (const Ref<NodeViewModel> current = page_view_model->getNodeViewModel(node->getViewModel()->uid))
                node->updateViewModel(current);
        }
    }
    if (isLoading()) {
        // Within the load's own task, at its end.
        processAllEdges(false);
        return;
    }
    // An edge pass under way is replaced. Nodes it has finished stay in curUnlockedNodes and are
    // not walked again.
    cancelTreeLoad();
    _treeTaskIsLoad = false;
    tree_loader_task = TaskScheduler::GetInstance().spawn(guard([this] { processAllEdges(false); }));
}

void SkillTreeScene::setUpPrefabScroller(std::optional<int> rows) {
    const int count = rows.value_or(0);
    if (count > MAX_ROWS_IN_PREFAB)
        log::critical("Tree has more rows than prefab can handle");
    numberOfRows = count > 0 ? std::min(count, MAX_ROWS_IN_PREFAB) : MAX_ROWS_IN_PREFAB;
    // A tree within ten rows of the full height scrolls over the whole prefab. Were the maximum
    // 60, 30 rows would give a range up to 0.5, while 52 rows would count as 60 and give 1. No
    // rows at all also gives the full range.
    if (MAX_ROWS_IN_PREFAB - count <= 10)
        numberOfRows = MAX_ROWS_IN_PREFAB;
    if (!treePrefabComponent)
        return;
    scroller = make<PrefabScroller>(
        treePrefabComponent, getCameraKey(),
        PrefabScrollerOptions{.vertical = true,
                              .bounceThreshold = 0,
                              .resetPos = 0.0,
                              .reverseScrollDirection = false,
                              .drivenKeyRange = Vector2f(0, static_cast<float>(numberOfRows) / MAX_ROWS_IN_PREFAB)});
}

void SkillTreeScene::zoomToUid(std::string_view uid, Ref<SkillTreeNodeBase> target_node, bool skip_pointer) {
    // The uid matters only when no node is passed in.
    if (!target_node) {
        for (const auto& [row, columns] : nodes) {
            for (const auto& [column, node] : columns) {
                if (!target_node && node->getViewModel() && node->getViewModel()->uid == uid)
                    target_node = node;
            }
        }
    }
    if (!target_node || !scroller)
        return;
    removeNodePointer();
    const auto position = target_node->gridPosition();
    if (!position)
        return;
    const auto [row, column] = *position;
    // Without the cast, whole-number division would give 0 for each row above the last.
    // numberOfRows is set by setUpPrefabScroller, which also makes the scroller tested above.
    const double fraction = static_cast<double>(row) / numberOfRows;
    const bool fromLeft = column == 5;
    // The first five rows get their pointer without any scrolling. Further down, with 30 rows, row
    // 24 gives 0.8 and is jumped to, while row 12 gives 0.4 and is scrolled to, with the pointer
    // following in the callback.
    if (row <= 5)
        return showPointer(target_node, fromLeft, skip_pointer);
    if (fraction > 0.6) {
        scroller->setScrollPositionTo(fraction);
        return showPointer(target_node, fromLeft, skip_pointer);
    }
    // The tree may be replaced during the scroll; a weak reference neither keeps the old node
    // alive nor puts a pointer on it.
    const Weak<SkillTreeNodeBase> node = target_node;
    scroller->startScrollToPos(fraction, 0.5 * fraction, guard([this, node, fromLeft, skip_pointer] {
                                   if (const Ref<SkillTreeNodeBase> alive = node.lock())
                                       showPointer(alive, fromLeft, skip_pointer);
                               }));
}

void SkillTreeScene::showPointer(const Ref<SkillTreeNodeBase>& node, bool from_left_side, bool skip_pointer) {
    if (skip_pointer)
        return;
    node->addPointer(from_left_side);
    node_with_pointer = node;
}

} // namespace veldrane
