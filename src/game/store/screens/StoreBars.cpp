/*
 * Binds the gold store's title bar and streak bar to live data, and attaches the button that buys
 * premium currency to documents. The title bar's controls write to the search record or hide the
 * store, and whoever watches that record redraws. The streak bar follows streak changes until it
 * is unbound. Bound buttons are kept in one shared map, so a document that asks twice gets the
 * same button.
 */
#include "game/store/screens/StoreBars.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/Watcher.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/bars/ProgressBar.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/chests/SpenderStreak.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/SystemTime.h"
#include "platform/rml/Document.h"

#include <algorithm>
#include <map>

namespace veldrane {

namespace {

/// The bound button of each live document.
struct FavorButtons {
    // The plain pointer serves as a key alone; the weak reference beside it tells whether that
    // document still lives.
    std::map<const rml::Document*, std::pair<Weak<rml::Document>, Ref<ViewModel>>> bound;
};

} // namespace

void ComGoldStoreTitleBar::onBind() {
    const Ref<Watcher> state = getArgs()["state"_k].as<Watcher>();
    // Weak, so the script functions below do not keep the bar's element alive.
    const Weak<rml::Element> bar(elem.get());
    bindChildren({
        {"state", state},
        {"search_enabled", GameFeatureProvince::isActive("SalesSearchFeature")},
        {"currencies", CurrencyWatcher::GetInstance()},
        {"format_balance", scriptFunction([](double amount) { return comma_format(amount); })},
        {"on_search_icon_clicked", scriptFunction([state, bar] {
             if (state)
                 state->set("search_mode"_k, true);
             // The input takes the focus.
             if (const Ref<rml::Element> owner = bar.lock())
                 if (const Ref<rml::Document> document = owner->GetOwnerDocument())
                     if (const Ref<rml::Element> input = document->GetElementById("search_input"))
                         input->Click();
         })},
        {"on_back_clicked", scriptFunction([state] {
             if (!state)
                 return;
             state->set("search_mode"_k, false);
             state->set("search_uid"_k, Value());
         })},
        {"close", scriptFunction([] { GoldStoreScene::hide(); })},
    });
}

namespace {

/// From the last milestone to the next; 0 without a streak, full once the two meet.
double streakProgress() {
    // With milestones at 100 and 300, a score of 150 gives 0.25. Equal milestones would divide by
    // zero, so they are answered before the division.
    const double previous = EmpireSpenderStreak::GetPrevMilestone();
    const double next = EmpireSpenderStreak::GetNextMilestone();
    if (next <= previous)
        return next > 0 ? 1 : 0;
    return std::clamp((EmpireSpenderStreak::GetScore() - previous) / (next - previous), 0.0, 1.0);
}

} // namespace

void ComGoldStoreStreakBar::onBind() {
    _bar = SalesFormatter::FormatStreakBar(
        elem, {.percentage = streakProgress(), .completed = EmpireSpenderStreak::IsComplete()});
    _streak = EmpireSpenderStreak::_addClassListener([this] { updateProgress(); });
}

void ComGoldStoreStreakBar::updateProgress() {
    if (_bar)
        _bar->updateProgress(SalesFormatter::StreakBarShown(streakProgress()));
}

// The listener captures this, so it must not outlast the component. Once _bar is empty,
// updateProgress does nothing.
void ComGoldStoreStreakBar::onUnbind() {
    if (_bar)
        _bar->close();
    _bar.reset();
    _streak.disconnect();
    RMLComponent::onUnbind();
}

Ref<ViewModel> GetFavorButton::Bind(const Ref<rml::Document>& document, std::string_view parentViewName) {
    if (!document)
        return nullptr;
    auto& bound = Runtime::get<FavorButtons>().bound;
    // Entries of dead documents go before the search, as a new document may get the address of an
    // old one and would then be handed its button.
    std::erase_if(bound, [](const auto& each) { return !each.second.first.lock(); });
    if (const auto found = bound.find(document.get()); found != bound.end())
        return found->second.second;
    // Comes after the early return, so the first caller's name and time stay for the document.
    // Other data that the document holds as a table is kept.
    if (!parentViewName.empty()) {
        Value data = document->GetData().isTable() ? document->GetData() : Value::map();
        data.set("metrics"_k, {{"parent_view_name", std::string(parentViewName)}, {"initial_ts", systemTime()}});
        document->SetData(data);
    }
    Ref<ViewModel> model = PageView::BindView(document, "get_favor_button");
    bound[document.get()] = {Weak<rml::Document>(document.get()), model};
    return model;
}

} // namespace veldrane
