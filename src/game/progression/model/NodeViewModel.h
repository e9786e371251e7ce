#pragma once

#include "base/Value.h"

#include <optional>
#include <string>

namespace veldrane {

/// How far a node can still be progressed. The values are ordered.
enum class NodeState { MAX, DISABLED, ENABLED };
/// The look of a node with its dots and links. The values are ordered.
enum class GroupState { HIDDEN, DISABLED, ENABLED };
/// Whether the node's feature lets it be progressed at all. The values are ordered.
enum class FeatureState { UNLOCKED, LOCKED };

std::string_view toString(NodeState state);
std::string_view toString(GroupState state);
std::string_view toString(FeatureState state);

/// What the trees draw of one node: a research or a skill at the player's level. The page kinds derive their own
/// view models from it and fill the fields that they know; the trees read only these.
class NodeViewModel : public Object {
public:
    explicit NodeViewModel(std::string uid) : uid(std::move(uid)) {}

    virtual std::optional<std::string> getImage() const { return image; }
    virtual std::string getFrame() const { return "frame.png"; }
    virtual std::optional<NodeState> getNodeState() const { return node_state; }
    virtual int getLevel() const { return level.value_or(0); }
    virtual int getMaxLevel() const { return max.value_or(0); }
    /// A text key.
    virtual std::string getTitle() const { return name; }

    /// Exactly when the node state is DISABLED.
    virtual bool isLocked() const { return getNodeState() == NodeState::DISABLED; }
    /// False while the level or the highest level is unset.
    bool isMaxed() const { return level && max && *level == *max; }

    /// The fields below by name, for bindings.
    Value getField(Key key) const override;

    std::string uid;
    /// The highest level; unset until the page kind knows it.
    std::optional<int> max;
    /// The player's level; unset until the page kind knows it.
    std::optional<int> level;
    /// A text key.
    std::string name;
    std::optional<std::string> image;
    std::optional<NodeState> node_state;
    /// The research page keeps its progress state here in place of `node_state`.
    std::optional<NodeState> research_state;
    GroupState group_state = GroupState::ENABLED;
    FeatureState feature_state = FeatureState::UNLOCKED;

    // What the drawn nodes show besides; a page kind that has none leaves them unset.
    /// Replaces the plain frame of a node that is not maxed.
    std::optional<std::string> frame_image;
    /// The requirement shown over a node whose feature is locked.
    std::string requires_text;
    /// The level that a locked feature asks for.
    int next_level = 1;
    /// The server time at which a running upgrade of the node ends.
    std::optional<double> completion_time;
};

} // namespace veldrane
