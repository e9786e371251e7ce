#pragma once

#include "base/Value.h"

#include <string_view>

namespace veldrane {

namespace rml {
class Document;
}

/// What the in-game loading screen shows; every part is optional.
struct LoadingScreenOptions {
    /// A text key with its values.
    std::string key;
    Value dict;
    /// Only a hide with `force_off` ends it.
    bool persist = false;
    std::optional<double> opacity;
    bool with_splash = false;
    bool use_progress_bar = false;
    /// Holds the contents: later shows change nothing until the next reset or hide.
    bool use_in_progress = false;
    bool hide_spinner = false;
};

/// The one in-game loading screen that covers the game while a feature waits, with a text, a splash image, a progress
/// bar and a spinner, each optional. The document is loaded on first use and kept; showing and hiding change only its
/// contents and its visibility.
class LoadingScreenManager final {
public:
    static constexpr std::string_view kDocument = "loadingScreen_general_ingame.rml";
    /// Both are posted without values.
    static constexpr std::string_view ON_SHOW_NOTIF = "onShowLoadingScreen";
    static constexpr std::string_view ON_HIDE_NOTIF = "onHideLoadingScreen";

    using ShowOptions = LoadingScreenOptions;

    static void Init();
    static void ShowLoadingScreen(const ShowOptions& options = {});
    static void HideLoadingScreen(bool force_off = false);
    static void SetPersistLoadingScreen(bool persist);
    /// While set, a hide leaves the screen up, though it is still announced.
    static void SetForcedLoading(bool force);
    /// Clears the contents and the hold of `use_in_progress`, without hiding.
    static void Reset();
    static void SetProgress(double progress);
    static bool IsLoaded();
    static Ref<rml::Document> GetDoc();
};

namespace LoadingScreenGeneral {

/// The document's script: `setContents`, `showScreen`, `hideScreen`, `clearContents` and `setProgress`.
void Register();

} // namespace LoadingScreenGeneral

} // namespace veldrane
