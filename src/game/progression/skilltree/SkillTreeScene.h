#pragma once

#include "framework/core/tasks/Task.h"
#include "framework/scene/navigation/SpriteNavScene.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/progression/skilltree/SkillTreeEdge.h"
#include "game/tutorial/ITutorialPeriodicUpdate.h"

#include <map>
#include <set>

namespace veldrane {

class PrefabScroller;
class StaticData;
class TreeTopBar;
class ViewModel;

/// The base of the full-screen trees whose nodes sit in the fixed slots of one tree prefab: three columns of up to
/// 100 rows, joined by edges and corner connectors whose lit paths follow what the player has unlocked. Drags scroll
/// the tree, taps open a node. The research tree and the player skill tree derive from it; each is a managed scene.
///
/// A page is laid onto the prefab from its page maps: `nodes` and `passthrough_nodes` keyed by grid key ("row,column",
/// rows from 1 at the top, columns 1, 3 and 5), `links` keyed by the destination's grid key, ";" and the origin's.
class SkillTreeScene : public SpriteNavScene, public ITutorialPeriodicUpdate {
public:
    enum class NODE_POS { LEFT, RIGHT, CENTER };

    static constexpr std::string_view CAMERA_KEY = "camera";
    /// The tree prefab of both shipped trees.
    static constexpr std::string_view kTreePrefab = "research_tree_out.qdpf";
    static constexpr int MAX_ROWS_IN_PREFAB = 100;
    static constexpr std::string_view kTopBarView = "research_top";
    static constexpr std::string_view kBackgroundNode = "researchtree_bg_default";
    /// Also the tag of the background tasks of every tree scene.
    static constexpr std::string_view GetName() { return "SkillTreeScene"; }

    /// The name of the prefab slot of that row and place; none for a row below 1.
    static std::optional<std::string> getNodeName(int row, NODE_POS slot = NODE_POS::CENTER);

    explicit SkillTreeScene(std::string name);
    ~SkillTreeScene() override;

    /// False, with nothing changed, when it has the id of the current one; otherwise the tree is drawn for it.
    bool updatePageViewModel(const Ref<NodePageViewModel>& page_view_model);
    /// Plays the prefab's background keys and shows the image in the background's frame.
    void setSceneBg(const std::string& image, const std::string& vfx_drivenkey);
    void removeNodePointer();
    void cancelTreeLoad();
    void setTitle(const std::string& title_key);

    // Laying a page onto the prefab.
    void fetchAllNodesInPrefab();
    /// In a task that spreads over frames; calls `onNodesLoaded` at its end, also for a missing page.
    void loadTreeFor(const StaticData* page, bool zoom_to_latest = false);
    /// Gives each node its current view model, then lights the paths that opened.
    void updateNodes();
    void setUpPrefabScroller(std::optional<int> rows = {});
    /// Finds the node by its view model's uid when none is given.
    void zoomToUid(std::string_view uid, Ref<SkillTreeNodeBase> target_node = {}, bool skip_pointer = false);

    // Lighting paths. These run in a task, since every step of a walk gives way.
    /// Walks up from each node that has become unlocked since the last pass, and lights the way to an unlocked node.
    void processAllEdges(bool zoom_to_latest = false);
    void visitNode(const Ref<SkillTreeNodeBase>& node, std::vector<Ref<SkillTreeEdge>>& edge_list);
    bool highlightEdgePath(const Ref<SkillTreeNodeBase>& upper_node, const std::vector<Ref<SkillTreeEdge>>& edge_list);
    /// Darkens every line and forgets which nodes were walked.
    void resetAllEdges();

    /// The entry placed at that row and column, or empty.
    Ref<SkillTreeNodeBase> nodeAt(int row, int column) const;
    /// Whether a tree load or an edge pass runs.
    bool isTreeTaskRunning() const { return tree_loader_task.isActive(); }
    bool isLoading() const { return _treeTaskIsLoad && tree_loader_task.isActive(); }

    bool onBackPressed() override;
    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;
    void onCursorPress(const input::Cursor& cursor) override;
    void onCursorAdd(const input::Cursor& cursor) override;
    void onCursorRemove(const input::Cursor& cursor) override;
    void onCursorMove(const input::Cursor& cursor) override;
    void onCursorDown(const input::Cursor& cursor) override;
    void onCursorUp(const input::Cursor& cursor) override;

    Ref<scenegraph::Layer> terrainLayer;
    Ref<scenegraph::Node> treePrefab;
    Ref<scenegraph::PrefabComponent> treePrefabComponent;
    Ref<PrefabScroller> scroller;
    Ref<ViewModel> topBarView;
    std::map<std::string, Ref<scenegraph::Node>, std::less<>> allNodesInPrefab;
    std::map<int, std::map<int, Ref<SkillTreeNodeBase>>> nodes;
    std::map<std::string, Ref<SkillTreeEdge>, std::less<>> edges;
    std::set<const SkillTreeNodeBase*> curUnlockedNodes;
    Ref<NodePageViewModel> page_view_model;
    int numberOfRows = MAX_ROWS_IN_PREFAB;
    Ref<SkillTreeNodeBase> node_with_pointer;
    ScopedTask tree_loader_task;
    Ref<scenegraph::Node> bgImgNode;
    Ref<scenegraph::Sprite> bgImgSprite;
    std::optional<SizeF> bgImgSpriteDims;

protected:
    // Every tree gives these.
    /// The function is the tree's refresh: it brings the node view models up to date and calls `updateNodes`.
    virtual void _registerPageViewModelCallbacks(const PageUpdateCallback& callback) = 0;
    virtual void _unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) = 0;
    virtual std::string getBasePrefabName() const = 0;
    /// Rebuilds the tree for the current page view model, through `loadTreeFor`.
    virtual void drawNodes() = 0;
    /// Empty for the default scene.
    virtual std::string getPrevSceneName() const = 0;

    // Trees may extend these.
    /// Runs once per activation, in a task, once the tree prefab is in place.
    virtual void onTreePrefabLoaded() {}
    /// Runs at the end of every tree load.
    virtual void onNodesLoaded() {}
    /// Removes the hand pointer; the trees then open the node.
    virtual void onNodeTap(const Ref<NodeViewModel>& view_model);
    /// Loads the top bar.
    virtual void loadOverlays();
    virtual std::string getCameraKey() const { return std::string(CAMERA_KEY); }
    virtual Ref<SkillTreeNodeBase> createNode(const Ref<scenegraph::Node>& slot, const std::string& grid_key,
                                              const Ref<NodeViewModel>& view_model);

private:
    void onTreePrefabArrived(const LoadedPrefab& prefab);
    void runTreeLoad(const StaticData* page, bool zoom_to_latest);
    void discardTree();
    void placeNodes(const Value& entries, bool connectors, int& max_row);
    void placeEdges(const Value& links);
    void refreshNodes();
    void showPointer(const Ref<SkillTreeNodeBase>& node, bool from_left_side, bool skip_pointer);

    Connection _backClicked;
    int _prefabRequest = 0;
    bool _active = false;
    /// Whether the task in `tree_loader_task` lays out a tree, rather than lighting paths.
    bool _treeTaskIsLoad = false;
    /// A refresh came during a load and waits for its end.
    bool _refreshAfterLoad = false;
    /// The entries on the current chain of visits of a walk.
    std::set<const SkillTreeNodeBase*> _walking;
};

} // namespace veldrane
