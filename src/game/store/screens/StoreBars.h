#pragma once

#include "framework/ui/documents/binding/RMLComponent.h"

#include <memory>

#include <string_view>

namespace veldrane {

class ProgressBar;
class ViewModel;
namespace rml {
class Document;
}

/// `<component src="gold_store_title_bar" state="..."/>`: the balances, the search control and the close control at
/// the top of the gold store. `state` is the search record; it is read once, when the bar is bound.
class ComGoldStoreTitleBar final : public RMLComponent {
public:
    ComGoldStoreTitleBar() : RMLComponent({{"state", ARG_REQUIRED}}) {}

private:
    void onBind() override;
};

/// `<component src="gold_store_streak_bar"/>`: the player's spending streak towards its next milestone.
class ComGoldStoreStreakBar final : public RMLComponent {
public:
    ComGoldStoreStreakBar() : RMLComponent({}) {}

    void updateProgress();

private:
    void onBind() override;
    void onUnbind() override;

    std::shared_ptr<ProgressBar> _bar;
    Connection _streak;
};

/// Binds the button that buys premium currency, once per document.
namespace GetFavorButton {

/// The document's button; `parentViewName` records where it was met, for its metrics.
Ref<ViewModel> Bind(const Ref<rml::Document>& document, std::string_view parentViewName = {});

} // namespace GetFavorButton

} // namespace veldrane
