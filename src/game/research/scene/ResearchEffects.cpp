/*
 * Plays the visual effects of a research page: unlock highlights with sparkles, instant upgrades,
 * fog and background layers. What a document has running is kept in a registry under its address,
 * from first use until its unload listener or onunload() removes it. showUnlockEffect() selects
 * the nodes and spawns a task that waits for the layout, plays the effect on each node and scrolls
 * to one of them. As the document may go away during a wait, the task looks it and its entry up
 * again afterwards.
 */
#include "game/research/scene/ResearchEffects.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/core/tasks/Task.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/render/effects/OcclusionUtils.h"
#include "framework/render/effects/ParallaxScroller.h"
#include "framework/render/effects/ParticleUtils.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/utils/ElementUtils.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane::ResearchEffects {

namespace {

constexpr std::string_view kContainer = "research_content";
constexpr std::string_view kUnlockParticle = "emitter_ui_unlock.pex";
constexpr std::string_view kInstantUpgradeParticle = "emitter_ui_instantupgrade.pex";

/// What a document keeps of its effects.
struct DocumentEffects {
    ScopedTask unlock_task;
    // Shared by both waiting loops of runUnlockEffect() and not set back between them, so a long
    // wait for the layout leaves fewer tries for the scrolling.
    int retries = 0;
    Ref<OcclusionUtils> occlusion;
    /// The sparkles started over the page's nodes. They are drawn over every document, so they end with the page and
    /// when a popup comes over it.
    std::vector<int> sparkles;
    Connection unload;
};

// Empties the list before ending the emitters, so a second call finds no old handles.
void endSparkles(DocumentEffects& effects) {
    for (const int handle : std::exchange(effects.sparkles, {}))
        ParticleUtils::killEmitterByHandle(handle);
}

struct Registry {
    std::map<const rml::Document*, DocumentEffects> documents;
    Connection popupLoading;
};

// The pointer serves as a key alone and is not followed. Finding no entry is normal, as onunload()
// may have removed it before.
void forget(const rml::Document* key) {
    auto& documents = Runtime::get<Registry>().documents;
    const auto found = documents.find(key);
    if (found == documents.end())
        return;
    endSparkles(found->second);
    documents.erase(found);
}

// Creates the entry at first use and connects each listener once: one popup observer for all
// documents, one unload listener per document. The reference stays valid while other documents are
// added, but not past the removal of this entry.
DocumentEffects& effectsOf(const Ref<rml::Document>& document) {
    Registry& registry = Runtime::get<Registry>();
    if (!registry.popupLoading.connected()) {
        registry.popupLoading = ZRNotificationCenter::GetInstance().addObserver(Popup::kLoadingNotification, [] {
            for (auto& [key, effects] : Runtime::get<Registry>().documents)
                endSparkles(effects);
        });
    }
    DocumentEffects& effects = registry.documents[document.get()];
    if (!effects.unload.connected()) {
        // Captures the bare address, so the listener does not keep the document alive.
        const rml::Document* key = document.get();
        effects.unload = document->AddUnloadListener([key] { forget(key); });
    }
    return effects;
}

// A top of exactly 0 is read as not laid out yet. Uids without an element are passed over, as
// waiting for them could use up the tries.
bool laidOut(const Ref<rml::Document>& document, const std::vector<std::string>& uids) {
    for (const std::string& uid : uids) {
        const Ref<rml::Element> node = document->GetElementById(uid);
        if (node && node->GetAbsoluteTop() == 0)
            return false;
    }
    return true;
}

/// Ends the document's task; true when it is still to go on.
bool waitOnce(DocumentEffects& effects) {
    // With a maximum of 3, three calls wait and the fourth returns false.
    if (++effects.retries > kMaxRetries)
        return false;
    TaskScheduler::GetInstance().wait(kRetryInterval);
    return true;
}

void runUnlockEffect(const Weak<rml::Document>& weak, std::vector<std::string> uids, bool scrollToLowest) {
    // Gives null once the document is gone, unloaded or without an entry. Called again after every
    // wait, because a pointer from before it may refer to a removed entry.
    const auto current = [&]() -> DocumentEffects* {
        const Ref<rml::Document> document = weak.lock();
        if (!document || document->IsUnloaded())
            return nullptr;
        auto& documents = Runtime::get<Registry>().documents;
        const auto found = documents.find(document.get());
        return found == documents.end() ? nullptr : &found->second;
    };
    while (true) {
        DocumentEffects* effects = current();
        if (!effects)
            return;
        if (laidOut(weak.lock(), uids))
            break;
        // When the tries run out before the layout is there, no effect is played.
        if (!waitOnce(*effects))
            return;
    }
    const Ref<rml::Document> document = weak.lock();
    std::optional<std::pair<std::string, double>> focus;
    for (const std::string& uid : uids) {
        const Ref<rml::Element> node = document->GetElementById(uid);
        if (!node)
            continue;
        PlayUnlockEffect(document, uid);
        const double top = node->GetAbsoluteTop();
        // The lowest node has the greatest top: of 120 and 480, scrolling to the lowest picks 480,
        // otherwise 120 is taken. Equal tops keep the first.
        if (!focus || (scrollToLowest ? top > focus->second : top < focus->second))
            focus = std::pair(uid, top);
    }
    // The effects have been started by now; this flag holds back just the scrolling.
    if (!focus || document->GetData()["prevent_auto_focus"_k].truthy())
        return;
    const Ref<rml::Element> container = document->GetElementById(kContainer);
    while (true) {
        DocumentEffects* effects = current();
        if (!effects)
            return;
        const Ref<rml::Document> page = weak.lock();
        // Repeated until the container reports a scroll offset above 0, the sign that scrolling
        // took hold. A target that needs no scrolling keeps the offset at 0 and uses up the
        // remaining tries; without a container there is one try.
        GameUtils::scrollToElement(page->GetElementById(focus->first), page->GetElementById(kContainer));
        if (!container || container->GetScrollTop() > 0 || !waitOnce(*effects))
            break;
    }
    if (DocumentEffects* effects = current())
        effects->unlock_task = ScopedTask();
}

} // namespace

void SetupParallexBg(rml::Element& scrollable, const std::vector<ParallaxLayer>& layers) {
    for (const ParallaxLayer& layer : layers)
        ParallaxScroller::WithImage(scrollable, layer.image_list, layer.scroll_multiplier);
}

void PlayUnlockEffect(const Ref<rml::Document>& document, std::string_view researchUid) {
    const Ref<rml::Element> node = document ? document->GetElementById(researchUid) : nullptr;
    if (!node) {
        log::error("cannot find element to play unlock effect %s", researchUid);
        return;
    }
    node->SetClass("unlock_effect1", true);
    // Under a popup the node still lights up, without sparkles over the popup.
    if (Popup::Count() == 0) {
        // A negative handle means that no emitter started, so there is nothing to end later.
        if (const int handle = ParticleUtils::triggerOnElementVolume(node, kUnlockParticle); handle >= 0)
            effectsOf(document).sparkles.push_back(handle);
    }
    // Searched inside the node, since the label of each node uses the same ids.
    for (const std::string_view child : {"research_topic_frame", "research_topic_image"}) {
        if (const Ref<rml::Element> part = node->GetElementById(child))
            part->SetClass("unlock_effect2", true);
    }
}

void showUnlockEffect(const Ref<rml::Document>& document, const ResearchUnlockManager& unlocks,
                      ResearchUnlockManager::Candidates candidates, const UnlockEffectSettings& settings) {
    // While a task is active for the document, further calls are dropped, not queued.
    if (!document || HasUnlockTask(document))
        return;
    // Narrows this function's own copy of the candidates; the caller's stays as it was.
    unlocks.checkUnlockedNodesForEffect(candidates, settings.always_show_effect);
    std::vector<std::string> uids;
    for (const auto& [uid, chosen] : candidates) {
        if (chosen)
            uids.push_back(uid);
    }
    if (uids.empty())
        return;
    DocumentEffects& effects = effectsOf(document);
    // The task holds the document weakly, so waiting does not keep a closed page alive.
    const Weak<rml::Document> weak = document;
    effects.unlock_task = TaskScheduler::GetInstance().spawn(
        [weak, uids, lowest = settings.scroll_to_lowest] { runUnlockEffect(weak, uids, lowest); });
}

// True once the emitter has started. Its handle is not kept, so a popup or the end of the page
// does not stop it through endSparkles().
bool showInstantUpgradeEffect(const Ref<rml::Element>& element) {
    if (!element) {
        log::error("invalid element ref");
        return false;
    }
    if (ParticleUtils::triggerOnElementVolume(element, kInstantUpgradeParticle) < 0) {
        log::error("failed to trigger effect");
        return false;
    }
    return true;
}

void showFogEffect(const Ref<rml::Document>& document, const std::vector<std::string>& nodes) {
    if (!document)
        return;
    DocumentEffects& effects = effectsOf(document);
    // Made once per document and used again by later calls, until onunload() cleans it up.
    if (!effects.occlusion)
        effects.occlusion = make<OcclusionUtils>(*document);
    effects.occlusion->showFogEffect(nodes, std::string(kContainer));
}

// Stops the task and cleans up the fog while the entry still exists, then erases it. A later
// unload notice finds no entry in forget() and does nothing.
void onunload(const Ref<rml::Document>& document) {
    auto& documents = Runtime::get<Registry>().documents;
    const auto found = documents.find(document.get());
    if (found == documents.end())
        return;
    found->second.unlock_task.cancel();
    if (found->second.occlusion)
        found->second.occlusion->cleanup();
    endSparkles(found->second);
    documents.erase(found);
}

// Returns a copy, which does not follow later changes.
std::vector<int> UnlockSparkles(const Ref<rml::Document>& document) {
    const auto& documents = Runtime::get<Registry>().documents;
    const auto found = documents.find(document.get());
    return found == documents.end() ? std::vector<int>() : found->second.sparkles;
}

// Looks the entry up without effectsOf(), so asking creates neither an entry nor listeners.
bool HasUnlockTask(const Ref<rml::Document>& document) {
    auto& documents = Runtime::get<Registry>().documents;
    const auto found = documents.find(document.get());
    return found != documents.end() && found->second.unlock_task.isActive();
}

} // namespace veldrane::ResearchEffects
