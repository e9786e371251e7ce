/*
 * Polls the open documents for an element until the search ends with a visible match, with a
 * document that scrolled there itself, or with the time-out. All three ways meet in one reporting
 * step that lets only the first through. A single shared record carries the state, held by both
 * timers and by the callbacks given to documents, so that a late callback still finds it.
 */
#include "game/tutorial/scripts/ScriptElementSearch.h"

#include "base/Strings.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/tutorial/scripts/TutorialScriptDefinition.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <map>
#include <memory>
#include <vector>

namespace veldrane::ScriptElementSearch {
namespace {

struct Search final {
    std::string idPath;
    std::vector<std::string> ids;
    std::function<void(const Ref<rml::Element>&)> found;
    /// The documents that scroll to the element themselves and have not called back yet. A document is known by its
    /// address only while it lives: one opened later where a closed one was is asked afresh.
    std::map<const rml::Document*, Weak<rml::Document>> waiting;

    bool isWaiting(const Ref<rml::Document>& document) const {
        const auto found = waiting.find(document.get());
        return found != waiting.end() && found->second.get() == document.get();
    }
    Ref<platform::ZRTimer> passes;
    Ref<platform::ZRTimer> timeout;
    bool done = false;

    void report(const Ref<rml::Element>& element) {
        // Set before anything else, so that a call made from within the callback below ends here
        // too.
        if (std::exchange(done, true))
            return;
        if (passes)
            passes->cancel();
        if (timeout)
            timeout->cancel();
        // Goes before the callback, so that a loading screen which the callback puts up stays.
        LoadingScreenManager::HideLoadingScreen(true);
        const auto callback = std::move(found);
        callback(element);
    }
};

void pass(const std::shared_ptr<Search>& search) {
    for (const Ref<rml::Document>& document : SceneManager::GetInstance().getUIContext()->GetDocuments()) {
        // Tested for each document, as one that was asked to scroll may call back at once and end
        // the search midway.
        if (search->done)
            return;
        // A document still scrolling is passed over even if its element already shows: its own
        // callback decides.
        if (!document || document->IsUnloaded() || search->isWaiting(document))
            continue;
        const Ref<rml::Element> element = document->GetChildByIdPath(search->ids);
        if (element && element->IsElementReallyVisible()) {
            TutorialHighlighter::ScrollIntoView(document, element, search->idPath);
            return search->report(element);
        }
        if (!hasScript(document, "waitAndScrollToElement"_k))
            continue;
        // Entered before the call: a callback that comes at once must find the entry to erase, or
        // the document would be passed over from then on.
        search->waiting[document.get()] = document;
        const Weak<rml::Document> weak(document);
        callScript(document, "waitAndScrollToElement"_k, search->idPath, Value::function([search, weak] {
                       const Ref<rml::Document> scrolled = weak.lock();
                       if (!scrolled)
                           return;
                       // Erased even when the element turns out to be missing, so the next pass
                       // looks at this document and asks it again.
                       search->waiting.erase(scrolled.get());
                       // Whatever the document scrolled to counts, visible or not.
                       if (const Ref<rml::Element> element = scrolled->GetChildByIdPath(search->ids))
                           search->report(element);
                   }));
    }
}

} // namespace

void Start(TutorialScript& script, const std::string& idPath, bool hideSpinner,
           std::function<void(const Ref<rml::Element>&)> found) {
    LoadingScreenManager::ShowLoadingScreen({.persist = true, .opacity = 0, .hide_spinner = hideSpinner});
    auto search = std::make_shared<Search>();
    search->idPath = idPath;
    // "menu  list" gives "menu" and "list": a doubled space adds no empty id.
    search->ids = strings::split(idPath, " ", strings::EmptyParts::Skip);
    search->found = std::move(found);
    search->passes =
        make<platform::ZRTimer>(TutorialScriptDefinition::kElementSearchInterval, true, [search] { pass(search); });
    search->timeout =
        make<platform::ZRTimer>(TutorialScriptDefinition::kElementSearchTimeout, [search] { search->report(nullptr); });
    script.hold(platform::ScopedTimer(search->passes));
    script.hold(platform::ScopedTimer(search->timeout));
    // The first look does not wait for an interval. It comes last because a match here must find
    // both timers in place to cancel them.
    pass(search);
}

} // namespace veldrane::ScriptElementSearch
