#pragma once

#include "base/Value.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Task;
class ViewModel;

/// One kind of loading screen.
struct LoadingScreenConfig {
    /// At most one screen of a key is open.
    std::string key;
    std::string prefab;
    /// The intro, played once the prefab has loaded.
    std::string driven_key;
    /// Seconds from the opening: the screen stays at least, and closes by itself at most, this long.
    std::optional<double> min_time;
    std::optional<double> max_time;
    std::string loop_key;
    std::string end_key;
    /// Absent for the default view.
    std::optional<std::string> view_model;
    Value extra_args = Value::map();

    /// As its view receives it.
    Value toValue() const;
};

/// A screen that covers a switch of scenes or a wait for prefabs with an animation. It opens as a popup, stays up a
/// minimum time, closes by itself after a maximum time, can preload prefabs meanwhile, and closes with an end
/// animation.
class LoadingScreen final : public Object {
public:
    struct ConfigTable {
        /// By entry name; the world map asks for `CITY_TO_WORLD`.
        std::map<std::string, LoadingScreenConfig, std::less<>> CONFIGS;
        std::string DEFAULT_VIEW;
    };
    struct Callbacks {
        /// When the prefab has loaded and the intro begins.
        std::function<void()> onLoadCallback;
        std::function<void()> onIntroCompleteCallback;
        /// When the end animation is over and the popup has closed.
        std::function<void()> onCloseCompleteCallback;
    };
    using Callback = std::function<void()>;

    /// Once, at start. Misuse throws ScriptError.
    static void SetConfig(ConfigTable config_table);
    /// The configuration of an entry; throws ScriptError for an unknown one.
    static const LoadingScreenConfig& GetConfig(std::string_view entry);
    static std::string DefaultView();

    /// The open screen of the key, if there is one: then the callbacks are not used.
    static Ref<LoadingScreen> LoadWithConfig(const LoadingScreenConfig& config, Callbacks callbacks = {},
                                             std::string_view prefab_override = {});
    /// For the next screen that opens.
    static void AddPreloadPrefab(std::string prefab_name);
    static void PreloadPrefabsOnConfig(std::string_view config_key, const std::vector<std::string>& prefabsList);
    static bool IsShowing();
    /// `callback` runs once the closing has begun: after the preloads and the minimum time.
    static void Close(std::string_view key, Callback callback = {}, bool cancelPrefabPreloads = false);
    static void CloseConfig(const LoadingScreenConfig& config, Callback callback = {},
                            bool cancelPrefabPreloads = false);
    /// With preloads cancelled; those listed first, in order. Only the first to close gets the callback.
    static void CloseAllConfigs(Callback callback = {}, const std::vector<std::string>& orderToClose = {});

    LoadingScreen(std::string key, Ref<ViewModel> popup, Callback closeFn, std::optional<double> minTime,
                  std::optional<double> maxTime);

    const std::string& getKey() const { return key; }
    const Ref<ViewModel>& getPopup() const { return popup; }
    bool isPreloading() const;

private:
    void init() override;
    bool hasDocument() const;
    void preload(const std::vector<std::string>& prefabs);
    void requestPreloads(std::vector<std::string> prefabs);
    /// Closes the screen, or has a close that waits for preloads go on without them.
    void reachMaxTime();
    void dropPreloads();
    void close(Callback callback, bool cancelPrefabPreloads);
    void closeAfterMinTime(Callback callback);

    std::string key;
    Ref<ViewModel> popup;
    Callback closeFn;
    double loadTime = 0;
    std::optional<double> minTime;
    std::optional<double> maxTime;
    /// Name to whether it has loaded.
    std::map<std::string, bool, std::less<>> prefabsToPreload;
    Ref<Task> prefabLoaderTask;
    Ref<Task> closeConfigTask;
    ScopedTimer _maxTimer;
    ScopedTimer _minTimer;
};

} // namespace veldrane
