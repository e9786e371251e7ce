#pragma once

#include "framework/render/prefabs/PrefabLoader.h"

#include <initializer_list>

/// Puts prefabs into scene nodes. A load whose node is gone by its end does nothing.
///
/// The audio banks of a prefab stay loaded in the name of an owner until they are removed; an empty owner keeps none.
namespace veldrane::ZRSpriteSceneNode {

/// Gets the prefab's node, or nothing when the load failed.
using Callback = std::function<void(const Ref<scenegraph::Node>&)>;

/// Follows a path of child names. Empty when one is missing.
Ref<scenegraph::Node> getNode(scenegraph::Node& node, std::initializer_list<std::string_view> names = {});

void addPrefab(scenegraph::Node& node, const std::string& prefabName, Callback callback = {},
               const std::string& owner = {}, bool cachePrefab = false);
/// Makes the prefab the child named `slot`. What the slot holds stays until the newest request for it has loaded; an
/// older request that loads does not call back.
void setPrefabForSlot(scenegraph::Node& node, const std::string& prefabName, Callback callback, const std::string& slot,
                      const std::string& owner = {}, bool saveInCache = false);
/// Shows the prefab for the length of the driven key.
void playPrefabOnce(scenegraph::Node& node, const std::string& prefabName, const std::string& drivenKey,
                    const std::string& owner = {});

void addLoadedBanks(const std::string& owner, const std::string& slot, LoadedBanks banks);
void removeLoadedBanksOnSlot(const std::string& owner, const std::string& slot);
void removeLoadedBanks(const std::string& owner);

} // namespace veldrane::ZRSpriteSceneNode
