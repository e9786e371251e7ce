/*
 * Carries each load from a file name to a translated node with its audio banks. LoadPrefab files a
 * Load in Loads::running; the Load syncs the content group if needed, requests the instance,
 * translates it, caches it if asked to, and waits for its banks. When the last wait is over,
 * endWait takes it out of running and calls back. Cancelling or shutting down removes it from
 * running too, and then no callback follows.
 */
#include "framework/render/prefabs/PrefabLoader.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/render/RenderHooks.h"
#include "framework/render/prefabs/PrefabCache.h"
#include "platform/app/SystemTime.h"
#include "platform/audio/Bank.h"
#include "platform/content/ContentEngine.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"
#include "platform/scenegraph/prefab/PrefabManager.h"

namespace veldrane::PrefabLoader {

namespace {

using platform::ContentEngine;
using scenegraph::Node;

constexpr std::string_view kBankEnding = ".bank";

// Empty for a missing node or one without a prefab component, so callers can loop over the result
// even after a failed load.
Value gameData(const Ref<Node>& node, std::string_view block) {
    return node && node->getPrefabComponent() ? node->getPrefabComponent()->getPrototype()->getGameData(block)
                                              : Value();
}

/// One request, from its start until it calls back. Dropping it silences whatever it is waiting for.
class Load final : public Object {
public:
    Load(int id, Callback callback, std::string file, PrefabLoadOptions options)
        : _callback(std::move(callback)), _file(std::move(file)), _options(options), _result{.requestId = id} {}

    void start();
    int engineRequest() const { return _engineRequest; }

private:
    void requestInstance();
    void receive(const Ref<Node>& node);
    void loadBank(const std::string& bankFile);
    void endWait();
    void checkLoadTime() const;

    Callback _callback;
    std::string _file;
    PrefabLoadOptions _options;
    LoadedPrefab _result;
    double _startTime = systemTime();
    int _engineRequest = 0;
    // Starts at 1 for the instance itself; each bank adds one.
    int _waits = 1;
    Connection _syncing;
};

struct Loads {
    void shutdown() { running.clear(); }

    int lastId = 0;
    std::map<int, Ref<Load>> running;
};

void Load::start() {
    ContentEngine& content = ContentEngine::GetInstance();
    const int group = content.getGroup(_file);
    if (PrefabLoaderConfig::getMode() == PrefabLoaderConfig::Mode::MODE_LEGACY ||
        group <= ContentEngine::kOnDemandGroup)
        return requestInstance();
    _syncing = content.syncContentManifest(group)->onComplete.connectOnce([this] { requestInstance(); });
}

void Load::requestInstance() {
    _engineRequest = scenegraph::PrefabManager::GetInstance().requestPrefabInstance(
        guard([this](const Ref<Node>& node) { receive(node); }), _file, _options.copyTopNodeData);
}

void Load::receive(const Ref<Node>& node) {
    _result.node = node;
    TranslateFieldsInNode(node);
    // PrefabCache::cachePrefab adds the node again from its callback; when its tag is the file
    // name, that entry replaces this one and its expiry applies.
    if (node && _options.saveInCache)
        PrefabCache::GetInstance().addToCache(_file, _file, node, _result.requestId, PrefabCache::NEVER_EXPIRE);
    for (const Value& bankFile : gameData(node, "audio")["fmod_banks"_k].items())
        loadBank(bankFile.text());
    // Ends the wait that the count began with. Without banks this calls back at once, for a failed
    // load with an empty node.
    endWait();
    checkLoadTime();
}

void Load::loadBank(const std::string& bankFile) {
    // A bank that fails is only logged and still ends its wait, so it does not hold up the load.
    const auto onLoaded = [this, bankFile](bool success) {
        if (!success)
            log::error("PrefabLoader:Error loading: %s for %s", bankFile, _file);
        else if (AudioEngine::GetInstance().IsVerboseLogging())
            log::info("PrefabLoader:Success loading: %s for %s", bankFile, _file);
        endWait();
    };
    // Counted before the request, so an early answer cannot bring the count to 0. Two banks raise
    // it from 1 to 3; receive and both banks bring it down again.
    ++_waits;
    // A file "music.bank" is requested as "music" (10 - 5 characters) but keeps its full name as
    // the key in banks.
    const std::size_t nameLength = bankFile.size() - (bankFile.ends_with(kBankEnding) ? kBankEnding.size() : 0);
    if (const auto bank = AudioEngine::GetInstance().loadBank(bankFile.substr(0, nameLength), guard(onLoaded)))
        _result.banks.emplace(bankFile, bank);
}

void Load::endWait() {
    // The erase doubles as the check for a cancelled load: nothing erased, no callback.
    if (--_waits == 0 && Runtime::get<Loads>().running.erase(_result.requestId) > 0)
        _callback(_result);
}

void Load::checkLoadTime() const {
    // Counts from the creation of the Load, so content syncing is included; banks still loading
    // are not waited for.
    const double seconds = systemTime() - _startTime;
    if (!_options.skip_load_time_check && seconds > LOAD_TIME_THRESHOLD &&
        !LoadingScreenHooks::GetInstance().isShowing())
        log::criticalWithTags({"PrefabLoaderTime"}, "Prefab %s took %ss to load. Consider using a loading screen",
                              _file, seconds);
}

} // namespace

int LoadPrefab(Callback callback, std::string filename, PrefabLoadOptions options) {
    Loads& loads = Runtime::get<Loads>();
    const int id = ++loads.lastId;
    const auto load = make<Load>(id, std::move(callback), std::move(filename), options);
    // Must come before start, as endWait calls back only for a load it finds in running.
    loads.running.emplace(id, load);
    load->start();
    return id;
}

void CancelPrefabLoad(std::string_view prefab_name, int load_id) {
    Loads* loads = Runtime::find<Loads>();
    if (!loads)
        return;
    // The extracted handle keeps the Load alive while its engine request is read. An unknown id
    // gives an empty handle.
    const auto cancelled = loads->running.extract(load_id);
    if (auto* manager = scenegraph::PrefabManager::Existing(); manager && cancelled)
        manager->cancelPrefabInstanceRequest(prefab_name, cancelled.mapped()->engineRequest());
}

void TranslateFieldsInNode(const Ref<Node>& node) {
    for (const auto& [name, path] : gameData(node, "translate").fields()) {
        // The field's name is the last step: "title" with the path "panel,header" leads to panel,
        // header, title. An empty path means a direct child.
        std::vector<std::string> steps = strings::split(path.text(), ",", strings::EmptyParts::Skip);
        steps.push_back(name);
        Ref<Node> found = node;
        for (const std::string& step : steps)
            found = found ? found->getChildByName(step) : nullptr;
        // The label's current text is the key, so a second run would look up the translation
        // itself.
        if (const auto label = found.as<scenegraph::TextNode>())
            label->setText(localize(label->getText()));
    }
}

} // namespace veldrane::PrefabLoader
