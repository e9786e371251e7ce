#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <functional>

namespace veldrane {

class ViewModel;

namespace rml {
class Document;
}

/// The selection page while it is open: it hands the chosen heroes to its opener once its document unloads, and keeps
/// the bottom bar out of the way meanwhile.
class HeroSelectionLayout final : public Object {
public:
    static constexpr std::string_view kDocument = "v_hero_selection_v2.rml";
    static constexpr std::string_view kView = "hero_selection_v2";

    using Callback = std::function<void(const Value& payload)>;

    /// Opens the page; the callback runs once, as the page closes, with `hero_ids`.
    HeroSelectionLayout(Value params, Callback callback);

    /// The layout opened last, while it is open.
    static Ref<HeroSelectionLayout> CurrView();
    /// Hides the bottom bar and shows the selection again.
    static void ResumeCallback();
    static void Hide();

    void resetAnim();
    void close();

private:
    void init() override;
    void onUnload();

    Value _params;
    Callback _callback;
    Value _payload;
    bool _bottomBarWasVisible = false;
    Weak<rml::Document> _document;
    Ref<ViewModel> _model;
    Connection _unload;
};

} // namespace veldrane
