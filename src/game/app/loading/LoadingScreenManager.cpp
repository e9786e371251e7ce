/*
 * Drives one shared loading document through a small state record. The manager's static calls
 * check the flags in that state, then reach the document through functions that its controller
 * published on loading; only the controller touches the elements. Two of the flags, persist and
 * forced loading, hold back a hide, while the in-progress flag holds back new contents. The first
 * show loads the document, which then stays in the state between uses.
 */
#include "game/app/loading/LoadingScreenManager.h"

#include "base/Numbers.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/Input.h"

namespace veldrane {
namespace {

struct State {
    Ref<rml::Document> document;
    bool persist = false;
    bool forcedLoading = false;
    bool inProgress = false;

    // Lets go of the document only; the three flags keep their values.
    void shutdown() { document = nullptr; }
};

State& state() {
    return Runtime::get<State>();
}

// Calls a function that the document's controller published under this name. A null document gives
// an empty Value, but an unloaded one is not noticed here, so Reset and SetProgress ask IsLoaded
// first.
template <class... Params> Value call(Key name, const Params&... params) {
    const Ref<UIDocument>& document = state().document;
    return document ? callScript(document, name, params...) : Value();
}

bool isVisible() {
    const Ref<rml::Document>& document = state().document;
    return document && !document->IsUnloaded() && document->IsShown();
}

void post(std::string_view name) {
    ZRNotificationCenter::GetInstance().post(name);
}

/// Fills and shows the screen for whoever calls it.
class GeneralLoadingScreen final : public DocumentController {
    void onLoad() override {
        publish("setContents", [this](const Value& key, const Value& dict, const Value& opacity,
                                      const Value& withSplash, const Value& useProgressBar, const Value& hideSpinner) {
            setContents(key, dict, opacity, withSplash.truthy(), useProgressBar.truthy(), hideSpinner.truthy());
        });
        publish("showScreen", [this](const Value& hideSpinner) {
            setVisible("spinner", !hideSpinner.truthy());
            document().Show(rml::FocusStyle::Modal);
        });
        publish("hideScreen", [this] { document().Hide(); });
        publish("clearContents", [this] { clearContents(); });
        publish("setProgress", [this](const Value& progress) { setProgress(progress); });
        // Starts empty and hidden, so that loading the document ahead of the first show puts
        // nothing on the screen.
        clearContents();
        document().Hide();
    }

    void setContents(const Value& key, const Value& dict, const Value& opacity, bool withSplash, bool useProgressBar,
                     bool hideSpinner) {
        const std::string text = key.text();
        setVisible("message", !text.empty());
        if (!text.empty())
            setLocalizedText("message", text, dict);
        // Without an opacity the cover goes back to 1, so that the value of an earlier show does
        // not linger.
        setProperty("cover", "opacity", opacity ? Value(numberToText(opacity.number())) : Value("1"));
        setVisible("splash", withSplash);
        setVisible("progress", useProgressBar);
        setVisible("spinner", !hideSpinner);
    }

    void clearContents() {
        setText("message", "");
        setVisible("message", false);
        setVisible("splash", false);
        setVisible("progress", false);
        setVisible("spinner", true);
        setProperty("cover", "opacity", "1");
        setProgress(0);
    }

    void setProgress(const Value& progress) {
        // Clamped to keep the bar between empty and full: 0.25 gives a width of 25%, 1.7 gives
        // 100% and -1 gives 0%.
        const double fraction = std::clamp(progress.number(), 0.0, 1.0);
        setProperty("progress_fill", "width", numberToText(fraction * 100) + "%");
    }
};

} // namespace

void LoadingScreenManager::Init() {
    const Ref<rml::Document> document = SceneManager::GetInstance().getUIContext().loadDocument(kDocument);
    state().document = document;
}

void LoadingScreenManager::ShowLoadingScreen(const ShowOptions& options) {
    State& screen = state();
    // A show can only turn persist on; a later show without it leaves the earlier request in
    // force.
    if (options.persist)
        screen.persist = true;
    // Posted ahead of the hold check below, so listeners also hear of a show that changes nothing
    // on the screen.
    post(ON_SHOW_NOTIF);
    if (!IsLoaded())
        Init();
    // An earlier show with `use_in_progress` still owns the contents. Reset ends that hold, and a
    // hide runs Reset unless loading is forced.
    if (screen.inProgress)
        return;
    call("setContents"_k, options.key, options.dict, options.opacity ? Value(*options.opacity) : Value(),
         options.with_splash, options.use_progress_bar, options.hide_spinner);
    call("showScreen"_k, options.hide_spinner);
    if (options.use_in_progress)
        screen.inProgress = true;
}

void LoadingScreenManager::HideLoadingScreen(bool force_off) {
    State& screen = state();
    // A screen that is not visible has nothing to hide: no notification goes out and the flags
    // stay as they are, persist included.
    if (!isVisible())
        return;
    if (screen.persist && !force_off)
        return;
    if (force_off)
        screen.persist = false;
    // Forced loading outranks `force_off`: the contents, the in-progress hold and the document
    // stay, although persist may just have been cleared above.
    if (!screen.forcedLoading) {
        Reset();
        call("hideScreen"_k);
    }
    input::Input::GetInstance().cancelCursors();
    post(ON_HIDE_NOTIF);
}

void LoadingScreenManager::SetPersistLoadingScreen(bool persist) {
    state().persist = persist;
}

void LoadingScreenManager::SetForcedLoading(bool force) {
    state().forcedLoading = force;
}

void LoadingScreenManager::Reset() {
    if (IsLoaded())
        call("clearContents"_k);
    // The hold is dropped even when no document is loaded.
    state().inProgress = false;
}

void LoadingScreenManager::SetProgress(double progress) {
    if (IsLoaded())
        call("setProgress"_k, progress);
}

bool LoadingScreenManager::IsLoaded() {
    const Ref<rml::Document>& document = state().document;
    return document && !document->IsUnloaded();
}

Ref<rml::Document> LoadingScreenManager::GetDoc() {
    return IsLoaded() ? state().document : nullptr;
}

namespace LoadingScreenGeneral {

void Register() {
    Documents::Register<GeneralLoadingScreen>(LoadingScreenManager::kDocument);
}

} // namespace LoadingScreenGeneral

} // namespace veldrane
