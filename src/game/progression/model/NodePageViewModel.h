#pragma once

#include "game/progression/model/NodeViewModel.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace veldrane {

class Task;

/// A callback that a page view model calls for one node, registered and removed by identity.
using NodeUpdateCallback = std::shared_ptr<const std::function<void(const Ref<NodeViewModel>&)>>;
/// A callback for a change of any node of a page, registered and removed by identity.
using PageUpdateCallback = std::shared_ptr<const std::function<void()>>;

template <class F> NodeUpdateCallback makeNodeUpdateCallback(F function) {
    return std::make_shared<const std::function<void(const Ref<NodeViewModel>&)>>(std::move(function));
}
template <class F> PageUpdateCallback makePageUpdateCallback(F function) {
    return std::make_shared<const std::function<void()>>(std::move(function));
}

/// The required level of each node, by uid.
using NodeRequirements = std::map<std::string, int, std::less<>>;

/// The data of one progression page: it builds and caches a view model for each node and tells those who asked when
/// a node changes. Each page kind derives one and caches it for as long as the application runs; the trees start it
/// while they show it, stop it while they are paused, and close and clean it up when they close.
///
/// When a page kind learns that a node changed, it calls `notifyNodeChanged`, which rebuilds the node's view model
/// and hands it to the callbacks of that node. Callbacks for a change of any node are the page kind's own.
class NodePageViewModel : public Object {
public:
    /// Background work of a page kind, which the cleanup cancels.
    struct AsyncTask {
        Ref<Task> job;
        bool done = false;
    };

    /// The player's level of the node; 0 when there is none.
    virtual int getNodeLevel(std::string_view node_uid) const = 0;
    /// What reaching that level of the node asks of other nodes.
    virtual NodeRequirements getNodeRequirements(std::string_view node_uid, int node_level) const = 0;
    virtual std::string getId() const = 0;
    /// Both block and release the actions of the screen around the page while the page is being built.
    virtual void freezeAction() = 0;
    virtual void unfreezeAction() = 0;
    /// Stops listening to the models.
    virtual void stop() = 0;

    /// A page kind extends it to listen to its models.
    virtual void start() { closed = false; }
    /// A page kind stops first, then extends it.
    virtual void cleanup();
    /// Runs when the page closes.
    virtual void close() {}
    /// Whether dots and links show from the start.
    virtual bool isInitiallyVisible() const { return true; }

    /// The cached one unless forced; empty for no uid.
    Ref<NodeViewModel> getNodeViewModel(std::string_view node_uid, bool force_update = false);
    /// The same callback twice for one node counts once.
    void registerViewModelUpdate(const std::string& node_uid, const NodeUpdateCallback& func);
    void unregisterViewModelUpdate(const std::string& node_uid, const NodeUpdateCallback& func);
    /// The nodes whose built view model is HIDDEN, in no fixed order.
    std::vector<std::string> getHiddenUids() const;

    /// True after the cleanup, until the next start.
    bool closed = false;
    std::map<std::string, AsyncTask, std::less<>> async_tasks;
    std::map<std::string, Ref<NodeViewModel>, std::less<>> node_view_models;
    std::map<std::string, std::set<NodeUpdateCallback>, std::less<>> node_view_model_updates;

protected:
    /// Builds the node's view model from the models, and stores it in `node_view_models`; empty for no uid.
    virtual Ref<NodeViewModel> _updateNodeViewModel(std::string_view node_uid) = 0;
    /// Rebuilds the node's view model and hands it to the callbacks of that node.
    void notifyNodeChanged(std::string_view node_uid);
};

/// A page view model that hides nodes until they are unlocked. The free-layout page lays its fog over the highest
/// hidden node of such a page.
class UnlockingPageViewModel {
public:
    virtual ~UnlockingPageViewModel() = default;

    /// Works out again which nodes are revealed.
    virtual void refreshUnlocks() = 0;
    /// Rebuilds the view models of those nodes.
    virtual void forceUpdateResearchViewModel(const std::vector<std::string>& uids) = 0;
};

} // namespace veldrane
