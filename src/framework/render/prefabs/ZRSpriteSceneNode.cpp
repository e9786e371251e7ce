/*
 * Loads prefabs and attaches them to nodes, either as additional children or as the single holder
 * of a named slot. Both ways end in a callback that adds the node, files its audio banks under an
 * owner and answers the caller, with null if the load failed. Shared registries remember the
 * newest request per slot, so that a slower, older load cannot replace a newer one, and hold the
 * banks until they are removed or replaced.
 */
#include "framework/render/prefabs/ZRSpriteSceneNode.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane::ZRSpriteSceneNode {

namespace {

using scenegraph::Node;
using Slot = std::pair<const Node*, std::string>;

struct Registries {
    /// The newest load of each slot, while it runs.
    std::map<Slot, int> slotRequests;
    /// By owner, and then by slot or load id.
    std::map<std::string, std::map<std::string, LoadedBanks>> banks;
};

Registries& registries() {
    return Runtime::get<Registries>();
}

void answer(const Callback& callback, const Ref<Node>& prefab) {
    if (callback)
        callback(prefab);
}

// The caller is answered with null before this returns, so a refused request still gets its reply.
template <class... Params> void refuse(const Callback& callback, std::string_view warning, const Params&... params) {
    log::warning(warning, params...);
    answer(callback, nullptr);
}

void reportFailure(const Callback& callback, const std::string& prefabName) {
    refuse(callback, "LoadPrefab failed for '%s'", prefabName);
}

/// Returns whether that load was the slot's newest.
bool endRequest(const Slot& slot, int requestId) {
    auto& requests = registries().slotRequests;
    const auto newest = requests.find(slot);
    // If load 8 was requested after load 7 for one slot, the end of 7 finds 8 here and leaves the
    // entry alone; the end of 8 then removes it.
    if (newest == requests.end() || newest->second != requestId)
        return false;
    requests.erase(newest);
    return true;
}

void fillSlot(Node& node, const std::string& slot, const std::string& owner, const LoadedPrefab& loaded) {
    // The old holder is looked up by name, so this has to happen before the new node takes that
    // name.
    if (const Ref<Node> previous = node.findNamedSubNode(slot))
        previous->removeFromParent();
    node.addChild(loaded.node);
    addLoadedBanks(owner, slot, loaded.banks);
    loaded.node->setName(slot);
}

void playAndRemove(Node& prefab, const std::string& prefabName, const std::string& drivenKey) {
    // Captures a plain reference, because a Ref stored in the prefab's own callback would keep the
    // prefab alive.
    const auto remove = prefab.guard([&prefab] { prefab.removeFromParent(); });
    if (prefab.getPrefabComponent()->playDrivenKey(drivenKey, remove))
        return;
    log::warning("could not play driven key %s on %s", drivenKey, prefabName);
    // Without a running key nothing would ever call remove, and the prefab would stay on screen.
    remove();
}

} // namespace

Ref<Node> getNode(Node& node, std::initializer_list<std::string_view> names) {
    // With no names the result is the node itself. After a missing child, found stays empty for
    // the remaining names.
    Ref<Node> found = &node;
    for (const std::string_view name : names)
        found = found ? found->getChildByName(name) : nullptr;
    return found;
}

void addPrefab(Node& node, const std::string& prefabName, Callback callback, const std::string& owner,
               bool cachePrefab) {
    if (prefabName.empty())
        return refuse(callback, "not adding prefab, no name given");
    // Names and callback are copied, since the load can outlast this call.
    const auto onLoaded = [=, &node](const LoadedPrefab& loaded) {
        if (!loaded.node)
            return reportFailure(callback, prefabName);
        node.addChild(loaded.node);
        // Filed under the load's id, so that several prefabs added for one owner keep their banks
        // side by side.
        addLoadedBanks(owner, std::to_string(loaded.requestId), loaded.banks);
        answer(callback, loaded.node);
    };
    PrefabLoader::LoadPrefab(node.guard(onLoaded), prefabName, {.saveInCache = cachePrefab});
}

void setPrefabForSlot(Node& node, const std::string& prefabName, Callback callback, const std::string& slot,
                      const std::string& owner, bool saveInCache) {
    if (prefabName.empty())
        return refuse(callback, "not setting prefab, no name given");
    if (slot.empty())
        return refuse(callback, "not setting prefab, no slot given");
    // The old banks go as soon as the request is made, although the old prefab stays visible until
    // the new one has loaded.
    removeLoadedBanksOnSlot(owner, slot);

    const Slot key{&node, slot};
    // Uses a weak node instead of guard, because the request must be ended even when the node is
    // gone. A leftover entry would keep a dead address, which a later node could share.
    const auto onLoaded = [=, weakNode = Weak<Node>(&node)](const LoadedPrefab& loaded) {
        const bool isNewest = endRequest(key, loaded.requestId);
        const Ref<Node> parent = weakNode.lock();
        // Comes before the check for the newest, so a failed load is reported even if a later
        // request has overtaken it.
        if (parent && !loaded.node)
            return reportFailure(callback, prefabName);
        if (!parent || !isNewest)
            return;
        fillSlot(*parent, slot, owner, loaded);
        answer(callback, loaded.node);
    };
    // Replaces the id of an older request, which is not cancelled but no longer counts as the
    // newest.
    registries().slotRequests[key] = PrefabLoader::LoadPrefab(onLoaded, prefabName, {.saveInCache = saveInCache});
}

void playPrefabOnce(Node& node, const std::string& prefabName, const std::string& drivenKey, const std::string& owner) {
    const auto onAdded = [=](const Ref<Node>& prefab) {
        // addPrefab has already logged the failure.
        if (!prefab)
            return;
        // The node exists by now, but its driven key is played only once the component reports
        // itself loaded. The banks are not released when the prefab is removed afterwards.
        prefab->getPrefabComponent()->setOnLoadedCallback(
            prefab->guard([prefabName, drivenKey, &added = *prefab] { playAndRemove(added, prefabName, drivenKey); }));
    };
    addPrefab(node, prefabName, onAdded, owner);
}

void addLoadedBanks(const std::string& owner, const std::string& slot, LoadedBanks banks) {
    // Having nothing to store clears the entry, so a new prefab without banks does not leave those
    // of its predecessor behind.
    if (owner.empty() || banks.empty())
        removeLoadedBanksOnSlot(owner, slot);
    else
        registries().banks[owner][slot] = std::move(banks);
}

void removeLoadedBanksOnSlot(const std::string& owner, const std::string& slot) {
    // Looks the owner up with find, since indexing the map would create an entry for an unknown
    // owner.
    if (const auto found = registries().banks.find(owner); found != registries().banks.end())
        found->second.erase(slot);
}

void removeLoadedBanks(const std::string& owner) {
    registries().banks.erase(owner);
}

} // namespace veldrane::ZRSpriteSceneNode
