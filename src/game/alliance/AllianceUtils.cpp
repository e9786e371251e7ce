/*
 * Asks the alliance for help with timers, switches a timer's button between help and speed-up, and
 * answers questions about the alliance's pages and ranks. A request goes through
 * requestAndUpdateHelpRML to one of two reply handlers, and its state is kept in the current
 * city's user_helps. A help has no entry there before it is asked for, the in-progress mark while
 * the request is out, and its own key as the value once accepted; a failure removes the
 * in-progress mark. Without a current city nothing is marked, and requests still go out.
 */
#include "game/alliance/AllianceUtils.h"

#include "base/Log.h"
#include "base/Markup.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/app/GameUtils.h"
#include "game/app/Globals.h"
#include "game/city/City.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/rules/bonuses/BonusModel.h"
#include "platform/app/ZRNotificationCenter.h"

#include <fmt/core.h>

namespace veldrane::AllianceUtils {

namespace {

struct ResearchContext {
    std::optional<bool> stored;
};

std::map<std::string, std::string, std::less<>>* helpMarks() {
    const Ref<City> city = City::current();
    return city ? &city->user_helps : nullptr;
}

void postItem(std::string_view name, int helpType, int itemId) {
    ZRNotificationCenter::GetInstance().post(name, {{"item_id", itemId}, {"help_type", helpType}});
}

Toast helpToast(std::string_view key, std::string_view body) {
    return {.unlocalized_title = std::string(key),
            .title = markup("<val>{}</val>", localize(key)),
            .content = markup(R"(<div style="width: 100%; float: left; text-align: left"><val>{}</val></div>)", body),
            .image_name = "clock_icon.png",
            .ignoreMultiple = true};
}

void onHelpResponse(const Value& reply, const std::string& key, int helpType, int itemId) {
    // The key as its own value marks a help that the server has accepted. It replaces the
    // in-progress mark, and handleFailedHelpResponse looks for it.
    if (auto* marks = helpMarks())
        (*marks)[key] = key;
    postItem(helpRequestSentNotification(helpType), helpType, itemId);
    Toasts::pushToastWithOptions(
        helpToast("favor_popup_help_request_title", localize("favor_popup_help_request_body")));
    const std::string vipText = reply["vip_auto_help_text"_k].text();
    if (!vipText.empty())
        Toasts::pushToastWithOptions(
            helpToast("alliancecontroller_helped_toast_title", localize("alliance_auto_help_from") + " " + vipText));
}

void handleFailedHelpResponse(const std::string& key, const Weak<rml::Document>& document, int helpType, int itemId) {
    if (auto* marks = helpMarks()) {
        // The server's own word that it has the help may come with another answer before this one fails; the help is
        // asked for all the same, and its button stays away.
        if (const auto found = marks->find(key); found != marks->end() && found->second == key)
            return;
        // For type 2 and item 17, an in-progress mark under "2.17" is erased here, so the help can
        // be asked for again; an entry whose value is "2.17" has already led to the return above.
        marks->erase(key);
    }
    postItem(kHelpRequestFailedNotification, helpType, itemId);
    if (const Ref<rml::Document> open = document.lock(); open && hasScript(open, "onFailedHelpResponse"_k))
        callScript(open, "onFailedHelpResponse"_k, key);
}

} // namespace

// Type 2 and item 17 give "2.17". The type is part of the key, so item 17 of another type is a
// different help with a mark of its own.
std::string formatHelpKey(int helpType, const Value& itemId) {
    return fmt::format("{}.{}", helpType, itemId.text());
}

std::string helpRequestSentNotification(int helpType) {
    return "alliancehelp_req_sent" + std::to_string(helpType);
}

bool isHelpInProgress(int helpType, int itemId) {
    const auto* marks = helpMarks();
    // With no city there is nothing to search; the empty iterator is then never compared, because
    // the next line tests `marks` first.
    const auto found = marks ? marks->find(formatHelpKey(helpType, itemId)) : decltype(marks->end()){};
    return marks && found != marks->end() && found->second == City::kAllianceHelpInProgress;
}

void clearHelpMark(int helpType, int itemId) {
    if (auto* marks = helpMarks())
        marks->erase(formatHelpKey(helpType, itemId));
}

bool canAllianceHelpTimer(int helpType, int itemId) {
    if (helpType == 0 || itemId == 0 || isAllianceResearchContext())
        return false;
    if (!AllianceController::GetInstance().record()["alliance_id"_k].isPresent())
        return false;
    if (helpType != g_kBuildingHelp && helpType != g_kResearchHelp && helpType != g_kHospitalHelp)
        return false;
    const auto* marks = helpMarks();
    // An entry of either sort rules the timer out, whether the help is in progress or accepted.
    // Without a city no entry can be read, and the answer is yes.
    return !marks || !marks->contains(formatHelpKey(helpType, itemId));
}

bool canVipHelp() {
    return SyncedUserVip::isActive() && BonusModel::ValueIn(EmpireBonus::Get(), "alliance_auto_help") > 0;
}

// `callback` runs after the reply or the network failure has been handled, and not at all when
// this returns early for want of an alliance or because the help is already marked.
void requestAndUpdateHelpRML(const Ref<rml::Element>& element, int helpType, int itemId, bool noQueue,
                             std::function<void()> callback) {
    AllianceController& alliance = AllianceController::GetInstance();
    if (!alliance.hasAlliance()) {
        log::warning("warning: don't have alliance");
        return;
    }
    const std::string key = formatHelpKey(helpType, itemId);
    auto* marks = helpMarks();
    if (marks && marks->contains(key)) {
        log::warning("warning: help has been requested. Type: %d, ID: %d", helpType, itemId);
        return;
    }
    // Held weakly, so the request does not keep a document alive that is closed before the reply;
    // the failure handler then skips its script.
    const Weak<rml::Document> document(element ? element->GetOwnerDocument() : nullptr);
    auto done = std::make_shared<std::function<void()>>(std::move(callback));
    NetController::GetInstance().netRequest(
        {.controller = "alliance",
         .action = "help_request",
         .params = {{"alliance_id", alliance.getAllianceId()}, {"item_id", itemId}, {"help_type", helpType}},
         .callback =
             [key, document, helpType, itemId, done](const Value& reply) {
                 // A reply can arrive and still report a failure in its `error` field, so it takes
                 // the same path as a network error.
                 if (reply["error"_k].number() == 1)
                     handleFailedHelpResponse(key, document, helpType, itemId);
                 else
                     onHelpResponse(reply, key, helpType, itemId);
                 if (*done)
                     (*done)();
             },
         ._onError =
             [key, document, helpType, itemId, done](const NetError&) {
                 handleFailedHelpResponse(key, document, helpType, itemId);
                 if (*done)
                     (*done)();
             },
         ._noqueue = noQueue,
         ._silent = true});
    // Set without waiting for the reply, so that a second call for the same help stops at the
    // check above. The reply then turns the mark into the key or erases it.
    if (marks)
        (*marks)[key] = std::string(City::kAllianceHelpInProgress);
    // Listeners hear of the help at once. onHelpResponse posts the same notification again on
    // success, so they have to bear getting it twice.
    postItem(helpRequestSentNotification(helpType), helpType, itemId);
}

// The text and progress classes set here are the ones that setSpeedupButtonRML swaps back. An
// element that the document lacks is skipped, so a timer without a progress bar still gets its
// button.
void setHelpButtonRML(const Ref<rml::Document>& document, std::string_view buttonClass, std::string_view buttonId) {
    if (!document || buttonClass.empty())
        return;
    const Ref<rml::Element> button = document->GetElementById(buttonId.empty() ? "speedup_click" : buttonId);
    const Ref<rml::Element> text = document->GetElementById("speed_up_text");
    const Ref<rml::Element> progress = document->GetElementById("time_progress");
    const std::string label = localize(canVipHelp() ? "timer_vip_help_button" : "timer_help_button");
    if (text) {
        text->SetInnerRML(markup("<h6 class='white_text help_btn_text'>{}</h6>", label));
        text->RemoveClass("speed_arrow");
    }
    if (button) {
        button->AddClass(buttonClass);
        button->SetAttribute("onclick", "onHelp()");
    }
    if (progress)
        progress->AddClass("help");
}

void setSpeedupButtonRML(const Ref<rml::Document>& document, std::string_view buttonClass, std::string_view onClick,
                         std::string_view buttonId) {
    if (!document || buttonClass.empty() || onClick.empty())
        return;
    const Ref<rml::Element> button = document->GetElementById(buttonId.empty() ? "speedup_click" : buttonId);
    const Ref<rml::Element> text = document->GetElementById("speed_up_text");
    const Ref<rml::Element> progress = document->GetElementById("time_progress");
    if (button) {
        button->AddClass(buttonClass);
        button->SetAttribute("onclick", onClick);
    }
    if (text) {
        text->AddClass("speed_arrow");
        text->SetInnerText("");
    }
    if (progress)
        progress->RemoveClass("help");
}

bool isAllianceResearchContext() {
    // A stored answer wins over the scene, and a stored false counts as one, even while the
    // research scene is active.
    if (const std::optional<bool> stored = Runtime::get<ResearchContext>().stored)
        return *stored;
    const std::optional<std::string> active = SceneManager::GetInstance().getActiveSceneName();
    if (!active)
        return false;
    if (isAllianceResearchScene(*active))
        return true;
    // The research page can also be open as a document inside the navigation scene, where the
    // scene's name alone does not tell it from other pages.
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    return *active == UINavScene::GetName() && nav && nav->getCurrentDocumentName() == "v_alliance_research.rml";
}

bool isAllianceResearchScene(std::string_view sceneName) {
    return sceneName == "AllianceResearchScene";
}

// The value stays in force until it is replaced; passing nothing hands the decision back to the
// active scene.
void setStoredAllianceResearchContext(std::optional<bool> value) {
    Runtime::get<ResearchContext>().stored = value;
}

// Leadership is read from the permission to disband. Should the sheet grant that from rank 4 on,
// members of rank 4 and rank 5 would both count as leaders here.
bool isAllianceLeader() {
    return AllianceController::GetInstance().getMemberRank() >=
           AllianceRank::getRequiredRank(AllianceRank::ALLIANCERANK_DISBAND);
}

void openAllianceStore() {
    if (GameFeatureProvince::isActive("LoyaltyStoreFeature"))
        pushDocument(GameUtils::GetItemStore(), {{"starting_tab", "alliance"}});
    else
        pushDocument("alliance_store_root.rml");
}

bool OpenAlliancePage(const std::function<void()>& open) {
    const Ref<City> city = City::current();
    // The page is refused only when the variant is on, there is a city and its bonus is 0; without
    // a city it opens. True means that the page was not refused, even when `open` is empty.
    if (AllianceUtilsVariant::enable_guild_validation_toast && city && city->getBonusValue("alliance_unlock") == 0) {
        Toasts::pushToast({}, localize("unlock_guilds_requirement"));
        return false;
    }
    if (open)
        open();
    return true;
}

} // namespace veldrane::AllianceUtils

namespace veldrane {

namespace {

// Shared by both variants below. A missing bar or particle element is skipped, so a layout may
// have one of the two or neither.
void startBarParticles(const Ref<rml::Element>& bar) {
    if (!bar)
        return;
    for (const std::string_view child : {"progress_particle1", "progress_particle2"})
        if (const Ref<rml::Element> particles = bar->GetElementById(child))
            particles->StartParticleEffect();
}

} // namespace

void AllianceHelpsVariant::showProgressbarParticle(const Ref<rml::Element>& bar) {
    startBarParticles(bar);
}

void AllianceHelpsTableviewcellVariant::showProgressbarParticle(const Ref<rml::Element>& bar) {
    startBarParticles(bar);
}

} // namespace veldrane
