/*
 * Keeps the countdown bars of running researches on a page in step with their records and the
 * server time. InitResearchTimers checks the input, drops earlier bars, builds new ones and ends
 * in UpdateResearchTimers, which later also runs on record changes and after help requests. Each
 * update refreshes times, picks the button and retires finished bars. State lives in a Registry
 * shared through Runtime and keyed by document address; callbacks hold weak page references, so a
 * late call on a vanished page does nothing.
 */
#include "game/research/page/ResearchPageHelper.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "base/Utf8.h"
#include "framework/data/SyncedData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/Globals.h"
#include "game/app/utils/PopupUtils.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/research/Research.h"
#include "game/research/ResearchSpeedups.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

namespace veldrane::ResearchPageHelper {

namespace {

// Holds its own copy of the research, so the caller's list may go away after initialization. The
// timer is null when the page lacks the bar element, and the next update then retires the bar.
struct Bar {
    RunningResearch research;
    Ref<TimeBar> timer;
    Connection listener;
};

/// What one page document holds of its bars, by bar index from 1.
struct DocumentTimers {
    Weak<rml::Document> document;
    // Gaps are normal here: if the second of three researches has already finished, the keys are 1
    // and 3. An index keeps pointing at config[index - 1], so bars must not be renumbered.
    std::map<int, Bar> active;
    std::vector<TimebarParam> config;
    Connection unload;
};

// The address serves as a key only. The unload listener removes the entry, so that a later
// document at the same address does not inherit these bars.
struct Registry {
    std::map<const rml::Document*, DocumentTimers> documents;
};

// Returns null for a null document too, which lets callbacks pass the result of a weak lock
// straight in. The pointer leads into the map and is valid until the entry is erased.
DocumentTimers* timersOf(const Ref<rml::Document>& document) {
    if (!document)
        return nullptr;
    auto& documents = Runtime::get<Registry>().documents;
    const auto found = documents.find(document.get());
    return found == documents.end() ? nullptr : &found->second;
}

// Searches inside the container, so several bars can use the same element ids. An empty id means
// that the part is not wanted and gives null, like a missing container.
Ref<rml::Element> inBox(const Ref<rml::Document>& document, const TimebarParam& param, const std::string& id) {
    const Ref<rml::Element> box = document->GetElementById(param.container);
    return box && !id.empty() ? box->GetElementById(id) : nullptr;
}

// Null when the research names no tier, the tier is unknown or its feature is off; callers then
// use the plain look.
const ItemTierData* enabledTier(const RunningResearch& research) {
    const ItemTierData* tier = research.max_speedup_tier ? ItemTierData::GetByUID(*research.max_speedup_tier) : nullptr;
    return tier && tier->isFeatureEnabled() ? tier : nullptr;
}

// Finds the tree node by the research uid. Pages without that node or its highlight are left as
// they are.
void markNode(const Ref<rml::Document>& document, int researchId, bool running) {
    const Research* research = Research::Get(researchId);
    const Ref<rml::Element> node = research ? document->GetElementById(research->uid()) : nullptr;
    if (const Ref<rml::Element> highlight = node ? node->GetElementById("activity_highlight") : nullptr)
        highlight->SetClass("activated_frame", running);
}

void hideButton(const Ref<rml::Element>& button, const Ref<rml::Element>& bar) {
    if (button)
        button->SetClass("hide", true);
    if (bar)
        bar->SetClass("timer_bg_without_button", true);
}

// Picks one of three states in order: help under way hides the button, possible help offers it,
// and otherwise a speed-up is offered. The index must belong to an active bar, because the lookup
// below throws for a missing key.
void chooseButton(const Ref<rml::Document>& document, DocumentTimers& timers, int index) {
    // Indexes start at 1: with three configs, 1 to 3 pass and index 1 reads config[0].
    if (index < 1 || index > static_cast<int>(timers.config.size())) {
        log::warning("Index out of time bar array range. Index: %s, count: %s", index, timers.config.size());
        return;
    }
    const TimebarParam& param = timers.config[static_cast<std::size_t>(index) - 1];
    const RunningResearch& research = timers.active.at(index).research;
    const Ref<rml::Element> button = inBox(document, param, param.speedup_btn);
    const Ref<rml::Element> bar = inBox(document, param, param.id);
    const Ref<rml::Element> text = inBox(document, param, param.speedup_text);
    const Ref<rml::Element> progress = inBox(document, param, param.time_progress);
    // An earlier update may have hidden the button, so it is shown again before the state is
    // chosen anew.
    if (button)
        button->SetClass("hide", false);
    if (bar)
        bar->SetClass("timer_bg_without_button", false);
    // The handlers capture a weak reference because the document owns the buttons; a strong one
    // would let the page keep itself alive.
    const Weak<rml::Document> page = document;
    if (AllianceUtils::isHelpInProgress(g_kResearchHelp, research.research_id)) {
        // Help that was already asked for leaves no speed-up button either, as the later branches
        // are not reached.
        hideButton(button, bar);
    } else if (AllianceUtils::canAllianceHelpTimer(g_kResearchHelp, research.research_id) && !param.hide_help) {
        if (button) {
            button->SetClass("gold_btn", true);
            button->BindEvent("click", [page, index](rml::Event&) { OnClickedHelp(page.lock(), index); });
        }
        if (text)
            text->SetInnerText(localize(AllianceUtils::canVipHelp() ? "timer_vip_help_button" : "timer_help_button"));
        if (progress)
            progress->SetClass("help", true);
    } else if (!param.hide_speedup) {
        // Also reached when help is possible but the config hides it. With hide_speedup set as
        // well, the last branch removes the button.
        if (button) {
            button->SetClass("gold_btn", false);
            if (const ItemTierData* tier = enabledTier(research))
                button->SetClass(tier->btnClass(), true);
            button->BindEvent("click", [page, index](rml::Event&) { OnClickedSpeedup(page.lock(), index); });
        }
        if (text)
            text->SetInnerText(localize("timer_speedup_button"));
        if (progress)
            progress->SetClass("help", false);
    } else {
        hideButton(button, bar);
    }
}

Ref<TimeBar> makeBar(const Ref<rml::Element>& element, const RunningResearch& research) {
    if (!element)
        return nullptr;
    const ItemTierData* tier = enabledTier(research);
    return make<TimeBar>(element, research.start_time, research.completion_time,
                         TimeBarOptions{.progressBarClass = tier ? tier->progClass() : std::string()});
}

} // namespace

// Sets the container ids and leaves the other settings at the defaults of TimebarParam.
std::vector<TimebarParam> CreateTimebarDefaultParams(const std::vector<std::string>& containerIds) {
    std::vector<TimebarParam> params;
    for (const std::string& container : containerIds)
        params.push_back({.container = container});
    return params;
}

TimebarParam CreateTimebarParam(std::string container, std::string id, std::string titleText, std::string speedupBtn,
                                std::string speedupText, std::string timeProgress, bool hideHelp, bool hideSpeedup) {
    return {std::move(container),    std::move(id), std::move(titleText), std::move(speedupBtn), std::move(speedupText),
            std::move(timeProgress), hideHelp,      hideSpeedup};
}

void InitResearchTimers(const Ref<rml::Document>& document, const std::vector<RunningResearch>& researches,
                        const std::vector<TimebarParam>& config) {
    // This check and the next two come before the old bars are removed, so a rejected call leaves
    // the bars on the page untouched.
    if (researches.empty() || !document)
        return;
    if (config.empty()) {
        log::warning("Time bar configuration is not defined.");
        return;
    }
    // Researches and configs are paired by position, so their counts must agree.
    if (config.size() != researches.size()) {
        log::warning("Time bar configuration count is different from in progress researches count. Quit timer "
                     "initialization.");
        return;
    }
    // Closes the bars of an earlier call first; the map entry itself survives and is filled again
    // below.
    DeinitResearchTimers(document);
    auto& documents = Runtime::get<Registry>().documents;
    DocumentTimers& timers = documents[document.get()];
    timers.document = document;
    timers.config = config;
    // A raw pointer is enough, since the listener uses it for the lookup and never dereferences
    // it, and it does not prolong the document's life.
    const rml::Document* key = document.get();
    timers.unload = document->AddUnloadListener([key] {
        auto& all = Runtime::get<Registry>().documents;
        if (const auto found = all.find(key); found != all.end()) {
            for (auto& [index, bar] : found->second.active) {
                if (bar.timer)
                    bar.timer->close();
            }
            all.erase(found);
        }
    });

    const Weak<rml::Document> page = document;
    for (std::size_t position = 0; position < researches.size(); ++position) {
        const RunningResearch& research = researches[position];
        const TimebarParam& param = config[position];
        // Derived from the position and not from the number of bars made, so skipped entries do
        // not shift the later ones.
        const int index = static_cast<int>(position) + 1;
        const Ref<rml::Element> box = document->GetElementById(param.container);
        if (!box)
            continue;
        // A research whose time has run out gets no bar, and its box is hidden at once.
        if (research.completion_time <= serverTime()) {
            box->SetClass("hide", true);
            continue;
        }
        Bar bar{research, makeBar(box->GetElementById(param.id), research), {}};
        // A change of one record refreshes all bars of the page, not just its own.
        if (research.record)
            bar.listener = research.record->_addUpdateListener([page] { UpdateResearchTimers(page.lock()); });
        const Research* definition = Research::Get(research.research_id);
        if (const Ref<rml::Element> title =
                param.title_text.empty() ? nullptr : box->GetElementById(param.title_text)) {
            // Cut by characters, so that a name is never cut inside one.
            const std::string name = definition ? definition->localizedName() : std::string();
            title->SetInnerText(utf8::substr(name, 0, TIMER_TITLE_CHARS_MAX));
            title->SetClass("hide", false);
        }
        box->SetClass("hide", false);
        timers.active.emplace(index, std::move(bar));
    }
    // Runs after all bars are stored, as it sets their buttons and node highlights and shows or
    // hides the common container.
    UpdateResearchTimers(document);
}

void DeinitResearchTimers(const Ref<rml::Document>& document) {
    DocumentTimers* timers = timersOf(document);
    if (!timers)
        return;
    // The bars are moved out before they are closed, so a call that comes back in meanwhile finds
    // no active bars. The config and the unload listener stay in the entry.
    for (auto& [index, bar] : std::exchange(timers->active, {})) {
        bar.listener.disconnect();
        if (bar.timer)
            bar.timer->close();
    }
}

void UpdateResearchTimers(const Ref<rml::Document>& document) {
    DocumentTimers* timers = timersOf(document);
    if (!timers || document->IsUnloaded())
        return;
    // Finished bars are collected first, because erasing from the map inside the loop would
    // invalidate its iterator.
    std::vector<int> expired;
    for (auto& [index, bar] : timers->active) {
        // The record may have moved on since the bar was made.
        if (const Ref<SyncedData> record = bar.research.record) {
            // The new times are written back to the stored copy, so OnClickedSpeedup later hands
            // the same times to the store.
            bar.research.start_time = record->number("start_time"_k, bar.research.start_time);
            bar.research.completion_time = record->number("completion_time"_k, bar.research.completion_time);
        }
        // With a completion time of 500 the bar lives at server time 499 and expires at 500.
        if (bar.research.completion_time - serverTime() > 0 && bar.timer) {
            bar.timer->updateTimeBar(bar.research.start_time, bar.research.completion_time);
            chooseButton(document, *timers, index);
            markNode(document, bar.research.research_id, true);
        } else {
            expired.push_back(index);
        }
    }
    for (const int index : expired) {
        Bar& bar = timers->active.at(index);
        markNode(document, bar.research.research_id, false);
        bar.listener.disconnect();
        if (bar.timer)
            bar.timer->close();
        // Erasing ends the life of the bar reference, so the highlight, listener and timer are
        // dealt with before it.
        timers->active.erase(index);
        if (static_cast<std::size_t>(index) <= timers->config.size()) {
            if (const Ref<rml::Element> box = document->GetElementById(timers->config[index - 1].container))
                box->SetClass("hide", true);
        }
    }
    // The common container is visible only while at least one bar is left.
    if (const Ref<rml::Element> container = document->GetElementById("timers_container"))
        container->SetClass("hide", timers->active.empty());
}

void OnClickedHelp(const Ref<rml::Document>& document, int index) {
    DocumentTimers* timers = timersOf(document);
    // The handler captured its index when it was bound, and the bar may have expired by the time
    // of the click.
    if (!timers || !timers->active.contains(index))
        return;
    const int researchId = timers->active.at(index).research.research_id;
    const Weak<rml::Document> page = document;
    AllianceUtils::requestAndUpdateHelpRML(document, g_kResearchHelp, researchId, true,
                                           [page] { UpdateResearchTimers(page.lock()); });
    // Refreshes right away, in addition to the callback given to the request, so the button need
    // not wait for an answer to change.
    UpdateResearchTimers(document);
}

void OnClickedSpeedup(const Ref<rml::Document>& document, int index) {
    DocumentTimers* timers = timersOf(document);
    if (!timers || !timers->active.contains(index))
        return;
    const RunningResearch& research = timers->active.at(index).research;
    GameUtils::LoadStorePopupForResearch({.researchId = research.research_id,
                                          .startTime = research.start_time,
                                          .completionTime = research.completion_time});
}

} // namespace veldrane::ResearchPageHelper
