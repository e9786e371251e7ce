/*
 * Gives views access to a node's view model by field name and turns its states into the words they
 * read. `getField` compares the key's text with each known name and answers an unknown one with an
 * empty value.
 */
#include "game/progression/model/NodeViewModel.h"

namespace veldrane {

std::string_view toString(NodeState state) {
    switch (state) {
    case NodeState::MAX: return "MAX";
    case NodeState::DISABLED: return "DISABLED";
    case NodeState::ENABLED: return "ENABLED";
    }
    // Reached only by a value outside the enumerators, which gives an empty text.
    return {};
}

std::string_view toString(GroupState state) {
    switch (state) {
    case GroupState::HIDDEN: return "HIDDEN";
    case GroupState::DISABLED: return "DISABLED";
    case GroupState::ENABLED: return "ENABLED";
    }
    return {};
}

std::string_view toString(FeatureState state) {
    // Anything other than LOCKED reads as unlocked.
    return state == FeatureState::LOCKED ? "LOCKED" : "UNLOCKED";
}

Value NodeViewModel::getField(Key key) const {
    const std::string_view name = key.text();
    if (name == "uid")
        return uid;
    if (name == "max")
        return max;
    if (name == "level")
        return level;
    // Title, image, frame and node state come from getters, so they are asked for at each lookup.
    if (name == "name")
        return getTitle();
    if (name == "image")
        return getImage();
    if (name == "frame")
        return getFrame();
    // The node state is optional; without one the field is an empty value and not a word.
    if (name == "node_state")
        return getNodeState() ? Value(toString(*getNodeState())) : Value();
    if (name == "group_state")
        return toString(group_state);
    if (name == "feature_state")
        return toString(feature_state);
    if (name == "requires_text")
        return requires_text;
    if (name == "next_level")
        return next_level;
    if (name == "completion_time")
        return completion_time;
    return {};
}

} // namespace veldrane
