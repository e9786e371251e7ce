/*
 * Connects the tutorial to the framework and to the documents' scripts. The hooks object keeps no
 * state: it passes what the framework asks to the manager or to the tap handler and turns missing
 * objects into empty strings. Register installs those hooks first, then registers the tutorial's
 * parts, then publishes the three functions that documents call by name.
 */
#include "game/tutorial/Register.h"

#include "framework/core/hooks/TutorialHooks.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "game/tutorial/NarrativeEpisode.h"
#include "game/tutorial/TutorialActionHandler.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialStepActions.h"
#include "game/tutorial/UlvTutorial.h"
#include "game/tutorial/screens/FirstTimeDocuments.h"
#include "game/tutorial/screens/TutorialViews.h"
#include "game/tutorial/scripts/BuildingClickScripts.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/worlds/TutorialWorldController.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"

namespace veldrane::TutorialFeature {
namespace {

/// What the framework asks of the tutorial, answered by the manager.
class GameTutorialHooks final : public TutorialHooks {
public:
    bool isActive() const override { return TutorialManager::getInstance().hasCurrentSlice(); }
    void tryToHighLight() override { TapSliceHandler::GetInstance().tryToHighLight(); }
    void showError(std::string_view message) override { TutorialManager::getInstance().showError(message); }
    std::string watchedElementId() const override {
        // The watcher may have no element at the moment; the caller then gets an empty id instead
        // of a null to test.
        const Ref<rml::Element> element = TutorialManager::getInstance().watchedElement();
        return element ? element->GetId() : std::string();
    }
    std::string watchedDocumentUrl() const override {
        const Ref<rml::Document> document = TutorialManager::GetCurrentUIWatcherDocument();
        return document ? document->GetSourceURL() : std::string();
    }
    void clearWatcherData() override { TutorialManager::getInstance().clearWatcherData(); }
    void unlockAndAdvanceSlice() override { TutorialManager::getInstance().unlockAndAdvanceSlice(); }
};

} // namespace

void Register() {
    Runtime::install<TutorialHooks, GameTutorialHooks>();
    TutorialStepActions::Register();
    UlvTutorial::Register();
    BuildingClickScripts::Register();
    TutorialWorlds::Register();
    FirstTimeDocuments::Register();
    TutorialViews::Register();
    NarrativeEpisode::Register();
    // The name is the contract with the documents: a script that calls it has to use this very
    // spelling.
    GlobalFunctions::Register("tutorialTapSlice", [](const Value& event, const Value& element, int sliceType) {
        // The event goes on as a bare pointer, good for the length of this call, while the element
        // is passed as a reference that may be kept.
        TapSliceHandler::GetInstance().onOverlayClicked(event.as<rml::Event>().get(), element.as<rml::Element>(),
                                                        sliceType);
    });
    // False gives up the running slice and those queued behind it; true marks all slices complete
    // and resets the manager's data.
    GlobalFunctions::Register("tutorialSkip", [] { TutorialManager::getInstance().skipTutorial(false); });
    GlobalFunctions::Register("tutorialSkipAll", [] { TutorialManager::getInstance().skipTutorial(true); });
    // The result is dropped on purpose: the call is there to have the handler in place before any
    // action is recorded.
    TutorialActionHandler::GetInstance();
    TutorialManager::getInstance();
}

} // namespace veldrane::TutorialFeature
