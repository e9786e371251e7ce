/*
 * Supplies a page view model whose answers come from tables that a test fills in, and a helper
 * that defines the skill sheet the layouts refer to. A test edits a node through the model, which
 * then notifies the node's listeners and the page's callbacks. Counters record how often the page
 * builds, freezes, starts and stops.
 */
#pragma once

#include "framework/data/StaticData.h"
#include "game/progression/model/NodePageViewModel.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::progression_test {

/// A page view model over plain tables: each node's level, maximum and states, and what its levels ask.
class SamplePage : public NodePageViewModel {
public:
    // The defaults describe a visible, unlocked node at level 0 of 5, so a test names just the
    // fields it cares about.
    struct Node {
        int level = 0;
        int max = 5;
        std::optional<NodeState> state = NodeState::ENABLED;
        GroupState group = GroupState::ENABLED;
        FeatureState feature = FeatureState::UNLOCKED;
        std::optional<double> completion_time = {};
    };

    explicit SamplePage(std::string id = "sample_page") : _id(std::move(id)) {}

    // An unknown uid counts as level 0, and asking does not add it to the table.
    int getNodeLevel(std::string_view uid) const override {
        const auto found = nodes.find(std::string(uid));
        return found == nodes.end() ? 0 : found->second.level;
    }
    NodeRequirements getNodeRequirements(std::string_view uid, int level) const override {
        const auto found = requirements.find({std::string(uid), level});
        // A level without an entry asks for nothing: the result is an empty set of requirements.
        return found == requirements.end() ? NodeRequirements{} : found->second;
    }
    std::string getId() const override { return _id; }
    // Goes up here and down in unfreezeAction, so a balanced pair leaves it at 0.
    void freezeAction() override { ++frozen; }
    void unfreezeAction() override { --frozen; }
    void stop() override { ++stops; }
    void start() override {
        NodePageViewModel::start();
        ++starts;
    }

    /// Changes a node and tells those who listen, as a page kind does when its models change.
    void change(const std::string& uid, const std::function<void(Node&)>& edit) {
        // Indexing adds a default node when the uid is new. The edit comes before any notice, so
        // listeners read the new values.
        edit(nodes[uid]);
        notifyNodeChanged(uid);
        // Walks a copy, because a callback may add or remove entries in the set while it runs.
        for (const PageUpdateCallback& callback : std::set(pageCallbacks))
            (*callback)();
    }

    std::map<std::string, Node> nodes;
    std::map<std::pair<std::string, int>, NodeRequirements> requirements;
    std::set<PageUpdateCallback> pageCallbacks;
    int builds = 0;
    int frozen = 0;
    int stops = 0;
    int starts = 0;

protected:
    Ref<NodeViewModel> _updateNodeViewModel(std::string_view uid) override {
        // An empty uid gives a null model and is not counted as a build.
        if (uid.empty())
            return {};
        ++builds;
        const Ref<NodeViewModel> model = make<NodeViewModel>(std::string(uid));
        const Node& node = nodes[std::string(uid)];
        model->level = node.level;
        model->max = node.max;
        model->node_state = node.state;
        model->group_state = node.group;
        model->feature_state = node.feature;
        model->completion_time = node.completion_time;
        model->name = std::string(uid) + "_name";
        model->image = "tree_node_icon.svg";
        // Stored under the uid as well as returned, replacing the model from an earlier build.
        node_view_models[std::string(uid)] = model;
        return model;
    }

private:
    std::string _id;
};

/// A sheet of skills that the layouts name, so that the content loader finds them.
inline void defineSampleSkills(const std::vector<std::string>& uids) {
    StaticData::Subclass("SampleSkill");
    std::string rows = "[";
    // Ids count from 1 in the order given: {"a", "b"} becomes ids 1 and 2. The comma goes before
    // every row but the first, so an empty list gives a valid empty array.
    for (std::size_t i = 0; i < uids.size(); ++i)
        rows += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i + 1) + R"(, "uid": ")" + uids[i] + "\"}";
    defineSheet("SampleSkill", rows + "]");
}

} // namespace veldrane::progression_test
