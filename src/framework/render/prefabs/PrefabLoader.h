#pragma once

#include "base/Ref.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace veldrane {

namespace audio {
class Bank;
}
namespace scenegraph {
class Node;
}

/// By file name. A bank's events can be played for as long as someone keeps it.
using LoadedBanks = std::map<std::string, Ref<audio::Bank>>;

struct LoadedPrefab {
    /// Empty when the load failed.
    Ref<scenegraph::Node> node;
    int requestId = 0;
    LoadedBanks banks = {};
};

struct PrefabLoadOptions {
    bool copyTopNodeData = true;
    /// Keeps the instance in the `PrefabCache`, under its file name and without expiry.
    bool saveInCache = false;
    bool skip_load_time_check = false;
};

/// Loads prefabs together with their content group, their translated texts and their audio banks.
namespace PrefabLoader {

using Callback = std::function<void(const LoadedPrefab&)>;

/// A load that takes more seconds than this without a loading screen is reported.
inline constexpr double LOAD_TIME_THRESHOLD = 3;

/// Returns the request's id, which is never 0. Calls back once, in a later frame, unless it is cancelled.
int LoadPrefab(Callback callback, std::string filename, PrefabLoadOptions options = {});
/// Does nothing for a load that has called back.
void CancelPrefabLoad(std::string_view prefab_name, int load_id);

/// Translates the text nodes that the prefab's "translate" block lists.
void TranslateFieldsInNode(const Ref<scenegraph::Node>& node);

} // namespace PrefabLoader

namespace PrefabLoaderConfig {

enum class Mode { MODE_CONTENT_SYNC = 0, MODE_LEGACY = 1 };

/// Whether a prefab's whole content group is downloaded, or only its own file.
constexpr Mode getMode() {
    return Mode::MODE_CONTENT_SYNC;
}

} // namespace PrefabLoaderConfig

} // namespace veldrane
