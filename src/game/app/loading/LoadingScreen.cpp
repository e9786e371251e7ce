/*
 * Opens loading popups by configuration key and closes them once their prefabs are loaded and
 * their minimum time is over. The open screens, the one configuration table and the prefabs queued
 * for the next screen are shared in Screens. LoadWithConfig() opens the popup and hands it the
 * queue; Close() takes the screen off the list, waits for pending loads, then for the minimum
 * time, and finally runs closeFn, which animates the view away. A maximum time, where set, cuts
 * the wait for loads short. A closing screen is off the list, so the task or timer that waits has
 * to keep it alive.
 */
#include "game/app/loading/LoadingScreen.h"

#include "base/Errors.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/render/prefabs/PrefabLoader.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "platform/app/SystemTime.h"
#include "platform/storage/FileManager.h"

#include <algorithm>

namespace veldrane {
namespace {

struct Screens {
    std::optional<LoadingScreen::ConfigTable> configs;
    std::map<std::string, Ref<LoadingScreen>, std::less<>> loaded;
    std::vector<std::string> preloadPrefabs;

    void shutdown() { loaded.clear(); }
};

Screens& screens() {
    return Runtime::get<Screens>();
}

/// A refused popup loads no view, which would have reported its intro: its opener must not wait for that for ever.
void passOverIntro(std::function<void()> onLoad, std::function<void()> onIntroComplete) {
    // Runs from a timer instead of within the opener's own call, and keeps the order of load
    // first, intro second.
    if (onLoad || onIntroComplete)
        make<ZRTimer>([onLoad = std::move(onLoad), onIntroComplete = std::move(onIntroComplete)] {
            if (onLoad)
                onLoad();
            if (onIntroComplete)
                onIntroComplete();
        });
}

} // namespace

// Unset times and view become empty values, so the view can tell "no limit" from 0. The extra
// arguments are copied deeply, so that changes made by the view do not reach the shared
// configuration.
Value LoadingScreenConfig::toValue() const {
    return {{"key", key},
            {"prefab", prefab},
            {"driven_key", driven_key},
            {"min_time", min_time ? Value(*min_time) : Value()},
            {"max_time", max_time ? Value(*max_time) : Value()},
            {"loop_key", loop_key},
            {"end_key", end_key},
            {"view_model", view_model ? Value(*view_model) : Value()},
            {"extra_args", deepCopy(extra_args)}};
}

void LoadingScreen::SetConfig(ConfigTable config_table) {
    // The table can be set once. The checks come before the store, so a refused table leaves
    // nothing behind, and references from GetConfig() are not invalidated by a second table.
    if (screens().configs)
        throw ScriptError("LoadingScreen CONFIGS already set");
    if (config_table.CONFIGS.empty())
        throw ScriptError("LoadingScreen CONFIGS list cannot be empty");
    if (config_table.DEFAULT_VIEW.empty())
        throw ScriptError("LoadingScreen need a default view to be set");
    screens().configs = std::move(config_table);
}

const LoadingScreenConfig& LoadingScreen::GetConfig(std::string_view entry) {
    const auto& configs = screens().configs;
    if (configs) {
        if (const auto found = configs->CONFIGS.find(entry); found != configs->CONFIGS.end())
            return found->second;
    }
    throw ScriptError(formatText("LoadingScreen has no configuration %s", entry));
}

std::string LoadingScreen::DefaultView() {
    return screens().configs ? screens().configs->DEFAULT_VIEW : std::string();
}

Ref<LoadingScreen> LoadingScreen::LoadWithConfig(const LoadingScreenConfig& config, Callbacks callbacks,
                                                 std::string_view prefab_override) {
    Screens& state = screens();
    // One screen for each key: a key that is already open returns its screen, and the callbacks
    // and prefab given with this call are not used.
    if (const auto open = state.loaded.find(config.key); open != state.loaded.end())
        return open->second;
    // The override goes into a copy, because `config` may be the shared entry from GetConfig().
    LoadingScreenConfig copy = config;
    if (!prefab_override.empty())
        copy.prefab = prefab_override;
    const std::string view = copy.view_model.value_or(DefaultView());
    const Ref<ViewModel> popup =
        PageView::LoadPopup(view, {{"config", copy.toValue()},
                                   {"onLoadCallback", functionOrAbsent(callbacks.onLoadCallback)},
                                   {"onIntroCompleteCallback", functionOrAbsent(callbacks.onIntroCompleteCallback)}});
    if (!popup->hasImpl())
        passOverIntro(std::move(callbacks.onLoadCallback), std::move(callbacks.onIntroCompleteCallback));
    // A popup that is gone, or never opened, has nothing to animate: the screen counts as closed at once.
    Callback closeFn = [weak = Weak<ViewModel>(popup), onClosed = std::move(callbacks.onCloseCompleteCallback)] {
        const Ref<ViewModel> view = weak.lock();
        if (!view || !view->hasImpl()) {
            if (onClosed)
                onClosed();
            return;
        }
        // The view animates first and is closed when it reports back. onClosed runs even if the
        // view has gone in the meantime.
        view->call("animateAndClose"_k, Value::function([weak, onClosed] {
                       if (const Ref<ViewModel> closing = weak.lock())
                           closing->close();
                       if (onClosed)
                           onClosed();
                   }));
    };
    const Ref<LoadingScreen> screen =
        make<LoadingScreen>(copy.key, popup, std::move(closeFn), copy.min_time, copy.max_time);
    // The screen's init() enters it under its key, and PreloadPrefabsOnConfig() finds it there.
    // The exchange empties the queue, so these prefabs go to this screen and not to the next one
    // as well.
    if (!state.preloadPrefabs.empty())
        PreloadPrefabsOnConfig(copy.key, std::exchange(state.preloadPrefabs, {}));
    return screen;
}

LoadingScreen::LoadingScreen(std::string key, Ref<ViewModel> popup, Callback closeFn, std::optional<double> minTime,
                             std::optional<double> maxTime)
    : key(std::move(key)), popup(std::move(popup)), closeFn(std::move(closeFn)), minTime(minTime), maxTime(maxTime) {}

void LoadingScreen::init() {
    // The start from which closeAfterMinTime() measures the minimum time.
    loadTime = systemTime();
    // Its own timer, which never takes a later screen of its key with it.
    if (maxTime)
        _maxTimer = make<ZRTimer>(*maxTime, guard([this] { reachMaxTime(); }));
    screens().loaded[key] = this;
}

void LoadingScreen::reachMaxTime() {
    // Compares the object as well as the key: this screen may be closing already while a newer one
    // is open under the same key, and that one must stay.
    if (const auto open = screens().loaded.find(key); open != screens().loaded.end() && open->second.get() == this)
        return Close(key, {}, true);
    // Closing already, it may be waiting for a load that has stalled.
    dropPreloads();
}

void LoadingScreen::dropPreloads() {
    // Cancelling stops requests that are still to come, and clearing the map makes isPreloading()
    // false, which ends the wait in close().
    if (const Ref<Task> task = std::exchange(prefabLoaderTask, nullptr))
        task->cancel();
    // Also the loads that were requested already: a stalled one must not keep the screen up.
    prefabsToPreload.clear();
}

void LoadingScreen::AddPreloadPrefab(std::string prefab_name) {
    screens().preloadPrefabs.push_back(std::move(prefab_name));
}

void LoadingScreen::PreloadPrefabsOnConfig(std::string_view config_key, const std::vector<std::string>& prefabsList) {
    const auto open = screens().loaded.find(config_key);
    if (open == screens().loaded.end() || prefabsList.empty())
        return;
    open->second->preload(prefabsList);
}

void LoadingScreen::preload(const std::vector<std::string>& prefabs) {
    // emplace() leaves an existing entry alone, so a prefab that is already marked as loaded is
    // not set back to pending.
    for (const std::string& prefab : prefabs)
        prefabsToPreload.emplace(prefab, false);
    prefabLoaderTask = TaskScheduler::GetInstance().spawn(guard([this, prefabs] { requestPreloads(prefabs); }));
}

void LoadingScreen::requestPreloads(std::vector<std::string> prefabs) {
    for (const std::string& prefab : prefabs) {
        // Control may pass to others here, and dropPreloads() may empty the map meanwhile; hence
        // the check comes after the yield and skips prefabs no longer wanted.
        TaskScheduler::GetInstance().yieldOnTimeout();
        if (!prefabsToPreload.contains(prefab))
            continue;
        // A prefab without content cannot be loaded, so it counts as done instead of holding the
        // screen.
        if (!platform::FileManager::GetInstance().findContent(prefab)) {
            prefabsToPreload[prefab] = true;
            continue;
        }
        // A failed load counts as done, so that it never holds the screen.
        PrefabLoader::LoadPrefab(guard([this, prefab](const LoadedPrefab&) {
                                     // Looked up again because the entry may have been dropped
                                     // before the load ended; a late result then changes nothing.
                                     if (const auto pending = prefabsToPreload.find(prefab);
                                         pending != prefabsToPreload.end())
                                         pending->second = true;
                                 }),
                                 prefab, {.saveInCache = true});
    }
    prefabLoaderTask = nullptr;
}

bool LoadingScreen::isPreloading() const {
    // One pending entry is enough: {a: true, b: false} is still preloading, while an empty map is
    // not.
    return std::ranges::any_of(prefabsToPreload, [](const auto& entry) { return !entry.second; });
}

bool LoadingScreen::IsShowing() {
    return std::ranges::any_of(screens().loaded, [](const auto& entry) { return bool(entry.second->popup); });
}

bool LoadingScreen::hasDocument() const {
    return popup && popup->hasImpl();
}

void LoadingScreen::Close(std::string_view key, Callback callback, bool cancelPrefabPreloads) {
    Screens& state = screens();
    const auto open = state.loaded.find(key);
    if (open == state.loaded.end()) {
        // A key that is not open counts as closed, so a caller waiting for the callback still gets
        // it.
        if (callback)
            callback();
        return;
    }
    // This reference keeps the screen alive after the erase. Erasing first frees the key, so a new
    // screen can open under it while this one is still waiting, and a second Close() does not
    // close this one twice.
    const Ref<LoadingScreen> screen = open->second;
    state.loaded.erase(open);
    screen->close(std::move(callback), cancelPrefabPreloads);
}

void LoadingScreen::close(Callback callback, bool cancelPrefabPreloads) {
    // With no view on display, neither the minimum time nor the pending loads are waited for.
    if (!hasDocument()) {
        _maxTimer.cancel();
        if (callback)
            callback();
        closeFn();
        return;
    }
    if (cancelPrefabPreloads)
        dropPreloads();
    if (!isPreloading())
        return closeAfterMinTime(std::move(callback));
    // The task keeps the screen, which is out of the list of open ones by now.
    closeConfigTask =
        TaskScheduler::GetInstance().spawn([self = Ref<LoadingScreen>(this), callback = std::move(callback)]() mutable {
            // Checks once a frame. The maximum timer is still running during this wait, and its
            // reachMaxTime() drops the preloads, which lets the loop end even if a load stalls.
            while (self->isPreloading())
                TaskScheduler::GetInstance().yieldForFrame();
            self->closeConfigTask = nullptr;
            self->closeAfterMinTime(std::move(callback));
        });
}

void LoadingScreen::closeAfterMinTime(Callback callback) {
    // `callback` runs once closing has been started, which can be before the animation is over;
    // the end of that is reported by onCloseCompleteCallback. The captured `this` is plain, so
    // whoever calls finish() has to hold the screen.
    const auto finish = [this, callback = std::move(callback)] {
        _maxTimer.cancel();
        closeFn();
        if (callback)
            callback();
    };
    const double shown = systemTime() - loadTime;
    // With a minimum of 2, a screen shown for 0.5 waits another 1.5, and one shown for 2 or more
    // closes now.
    if (!minTime || shown >= *minTime)
        return finish();
    // The timer keeps the screen until then.
    _minTimer = make<ZRTimer>(*minTime - shown, [self = Ref<LoadingScreen>(this), finish] {
        finish();
        self->_minTimer.cancel();
    });
}

void LoadingScreen::CloseConfig(const LoadingScreenConfig& config, Callback callback, bool cancelPrefabPreloads) {
    Close(config.key, std::move(callback), cancelPrefabPreloads);
}

// Closes the named keys first, skipping repeated ones and those not open, then the rest in the
// map's order. With a, b and c open, the order {c, x, c} gives c, a, b.
void LoadingScreen::CloseAllConfigs(Callback callback, const std::vector<std::string>& orderToClose) {
    // The keys are copied out first, because Close() erases from the map that would otherwise be
    // walked.
    std::vector<std::string> keys;
    for (const std::string& key : orderToClose) {
        if (screens().loaded.contains(key) && std::ranges::find(keys, key) == keys.end())
            keys.push_back(key);
    }
    for (const auto& [key, screen] : screens().loaded) {
        if (std::ranges::find(keys, key) == keys.end())
            keys.push_back(key);
    }
    if (keys.empty()) {
        if (callback)
            callback();
        return;
    }
    // The exchange gives the callback to the first key and an empty one to the others, so it runs
    // once, with the first screen's closing and not after the last. Preloads are cancelled, so no
    // screen waits for them.
    for (const std::string& key : keys)
        Close(key, std::exchange(callback, {}), true);
}

} // namespace veldrane
