/*
 * Keeps the node view models of one page and the callbacks that wait on them. A lookup is answered
 * from the cache or passed on to the page kind's `_updateNodeViewModel`, which also does the
 * storing. A change rebuilds first and then calls that node's callbacks.
 */
#include "game/progression/model/NodePageViewModel.h"

#include "framework/core/tasks/Task.h"

namespace veldrane {

void NodePageViewModel::cleanup() {
    closed = true;
    node_view_models.clear();
    node_view_model_updates.clear();
    // The map is emptied before the loop, so a cancel that reaches back into `async_tasks` cannot
    // disturb the iteration. Finished tasks and those without a job are passed over.
    for (auto& [name, record] : std::exchange(async_tasks, {})) {
        if (record.done || !record.job)
            continue;
        std::exchange(record.job, nullptr)->cancel();
        record.done = true;
    }
}

Ref<NodeViewModel> NodePageViewModel::getNodeViewModel(std::string_view node_uid, bool force_update) {
    if (node_uid.empty())
        return {};
    if (!force_update) {
        if (const auto cached = node_view_models.find(node_uid); cached != node_view_models.end())
            return cached->second;
    }
    return _updateNodeViewModel(node_uid);
}

void NodePageViewModel::registerViewModelUpdate(const std::string& node_uid, const NodeUpdateCallback& func) {
    if (func)
        node_view_model_updates[node_uid].insert(func);
}

void NodePageViewModel::unregisterViewModelUpdate(const std::string& node_uid, const NodeUpdateCallback& func) {
    // Looked up with find, since indexing would leave an empty set behind for an unknown node.
    if (const auto callbacks = node_view_model_updates.find(node_uid); callbacks != node_view_model_updates.end())
        callbacks->second.erase(func);
}

std::vector<std::string> NodePageViewModel::getHiddenUids() const {
    std::vector<std::string> hidden;
    for (const auto& [uid, view_model] : node_view_models) {
        if (view_model && view_model->group_state == GroupState::HIDDEN)
            hidden.push_back(uid);
    }
    return hidden;
}

void NodePageViewModel::notifyNodeChanged(std::string_view node_uid) {
    // The rebuild comes before the lookup, so callbacks that it registers or removes are already
    // accounted for.
    const Ref<NodeViewModel> view_model = _updateNodeViewModel(node_uid);
    const auto callbacks = node_view_model_updates.find(node_uid);
    if (callbacks == node_view_model_updates.end())
        return;
    // A callback may register or remove others, so the set is copied.
    for (const NodeUpdateCallback& callback : std::set(callbacks->second))
        (*callback)(view_model);
}

} // namespace veldrane
