/*
 * Declares a city building view that owns a prefab instance, the child prefabs attached to it, and
 * its name tag and level display. The settings given at construction decide whether states play or
 * are set, whether child prefabs show them, and whether the level sits in the prefab. Call
 * setResource to get an instance: until then addState, removeState, addLevelText and playOneShot
 * are queued, while plays and lookups fail or return nothing. unload drops the queue along with
 * the prefab.
 */
#pragma once

#include "game/cityscene/buildings/settings/PrefabBuildingViewVariant.h"
#include "game/cityscene/buildings/views/CityBuildingView.h"

#include <map>
#include <set>

namespace veldrane {

class CityBuildingTag;
class PrefabBuildingStateMapping;

/// Draws a building as a prefab whose driven keys stand for its states.
///
/// Changes of state wait for the prefab, and are then made in order. Everything else needs it to be there.
class PrefabBuildingView final : public CityBuildingView {
public:
    using Node = scenegraph::Node;
    using NodeCallback = std::function<void(Node&)>;

    static Ref<BuildingView> Create() { return make<PrefabBuildingView>(); }

    explicit PrefabBuildingView(PrefabBuildingViewVariant settings = {}) : _settings(std::move(settings)) {}

    // Null until setResource succeeds and again after unload. It is set before the loaded callback
    // runs, so the node may not be attached to the group yet.
    const Ref<Node>& getInstance() const { return _instance; }

    void unload() override;
    bool isLoaded() const override { return bool(_instance); }
    void setResource(std::string_view resource) override;
    std::string getResource() const override { return _resource; }
    /// On screen.
    std::optional<SizeF> getDimension() const override;
    std::optional<RectF> getScreenRect(const RenderBuildingBase& rb) const override;
    bool touchedInRadius(const scenegraph::Camera&, PointF pos) const override;
    Ref<Node> getNode(std::string_view node_name) const override;
    std::optional<StatePlacement> getOverrideAttributesForState(std::string_view state) const override;

    // States and driven keys

    void addState(std::string_view state, bool is_rand_start) override;
    void removeState(std::string_view state) override;
    // Accepts every name without looking at the prefab; whether a key exists is found out only
    // when it is played.
    bool doesStateExist(std::string_view) const override { return true; }
    // Tracks only states that play. Where they are set to a fixed time, _states stays empty and
    // this is false.
    bool hasState(std::string_view state) const override { return _states.contains(state); }
    bool startAnimationForState(std::string_view state, bool loop, std::optional<double> duration,
                                Callback callback) override;
    void removeAnimationForState(std::string_view state) override { _resetDrivenKey(state); }
    void setTint(const BuildingTint& params) override;
    void setBuildingSelected(bool selected) override;
    bool highlightOnce(double duration, bool is_error) override;
    void stopBlinking() override;

    // The start time function gets the key's range and returns the time to begin at; without one
    // the key begins at the start of its range.
    bool _playDrivenKey(std::string_view name, std::optional<double> duration, scenegraph::PlayMode playMode,
                        Callback callback, StartTime reset_time_func) override;
    bool _pauseDrivenKey(std::string_view name) override;
    bool _resetDrivenKey(std::string_view name);
    /// Only where states play.
    void playOneShot(const std::string& state, Callback callback = {});
    /// Plays the keys one after the other, putting each back to its start.
    void queueDrivenKeys(std::vector<std::string> driven_keys, Callback callback = {}, bool reset_last_key = false);

    // The name tag and the anchors

    void setTag(const SyncedBuilding& cityBuilding) override;
    void showTag(bool animated) override;
    /// Until `showTag`, wherever it moves.
    void hideTag(bool animated) override;
    void updateTagPosition(std::optional<RectF> blockingRect) override;
    void pullToFront() override;
    std::optional<PointF> getBuildingContextMenuScreenPosition() const override;
    std::optional<PointF> getBuildingContextMenuTopScreenPosition() const override;
    std::optional<PointF> getBuildingNameNodeScreenPosition() const override;

    // Child prefabs, one of each file. The points of their hit tests are in window coordinates.

    Ref<Node> addChildPrefab(const std::string& prefab_file_name, std::string parent_node_name,
                             NodeCallback on_loaded_callback = {});
    void removeChildPrefab(const std::string& prefab_file_name);
    Ref<Node> addPrefabChildState(std::string_view state, bool is_rand_start);
    void removePrefabChildState(std::string_view state);
    // Returns the file of the first child hit, in order of file name.
    std::optional<std::string> hitTestChildPrefabs(PointF pos) const;
    const PrefabBuildingStateMapping* hitTestChildStates(PointF pos) const;

    // The level inside the prefab

    bool addLevelText(int level) override;
    // Until the level prefab has arrived the number is only remembered, and shown on arrival.
    void setLevelText(int level);
    void removeLevelText() override;
    Ref<Node> getLevelTextParentNode() const;
    bool isUpgradeIconOverriden() const override { return _settings.IS_LEVEL_TEXT_IN_PREFAB; }
    void addUpgradeIcon() override;
    void removeUpgradeIcon() override;

private:
    static Ref<Node> Instantiate(std::string_view file);
    // Static and given the prefab, so that it serves the building and its children alike.
    static bool ResetKey(const Node& prefab, std::string_view key);

    void _automationIdChanged() override;
    void _createInstance(std::string_view resource);
    void onInstanceLoaded();
    void _reset();
    void withInstance(Callback operation);
    void pulse(std::string_view key);
    /// False when the prefab lacks the key.
    bool loopKey(const Node& prefab, std::string_view key, bool is_rand_start) const;
    void playChildOneShot(const std::string& state, const Callback& callback);
    void showLevelPrefab(const Ref<Node>& parent, const Ref<Node>& prefab);
    void forgetLevelPrefab();

    const PrefabBuildingViewVariant _settings;
    // The last accepted name, kept even when its prefab could not be created.
    std::string _resource;
    Ref<Node> _instance;
    // In the order of the calls. It outlives a change of prefab, but not unload.
    std::vector<Callback> _waitingForInstance;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::set<std::string, std::less<>> _states;
    // Keyed by file name, so two states that name the same file share one child.
    std::map<std::string, Ref<Node>> _child_prefabs;

    Ref<Node> _buildingNameNode;
    Ref<Node> _buildingContextMenuNode;
    Ref<Node> _buildingContextMenuTopNode;
    Ref<CityBuildingTag> _buildingTagView;

    Ref<Node> _level_text_node;
    Ref<Node> _upgrade_arrow_node;
    // Set when the load is requested, not when it ends, so that further calls do not start a
    // second one. forgetLevelPrefab clears it.
    bool _is_level_text_spawn_triggered = false;
    // Ties the load callback to the current level display; resetting it discards a result that is
    // still on its way.
    Lifetime _levelTextLoad;
    // The latest level asked for, read when the prefab arrives.
    int _level_to_set = 0;
};

} // namespace veldrane
