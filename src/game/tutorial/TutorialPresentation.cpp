/*
 * Puts a tutorial step on the screen and turns the player's taps into progress through the slice.
 * pushMessageRML closes the last popup, loads the one of the manager's current step, places its
 * highlight and installs a click handler; a tap then either reaches the watched target through
 * simulateClick or moves on through popupAdvance. A popup is either a view, with currentPopupView
 * and currentPopupDoc both set, or a plain document, with only currentPopupDoc set, and many
 * methods branch on that. Timed and building waits run beside this in updateWaits, which needs a
 * call with the elapsed time on each update.
 */
#include "game/tutorial/TutorialPresentation.h"

#include "base/Errors.h"
#include "base/Markup.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/StaticData.h"
#include "framework/diagnostics/DebugUtils.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewEvents.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/map/MapScene.h"
#include "game/hud/UINavMenu.h"
#include "game/tutorial/ITargetControl.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/screens/TutorialViews.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/app/ZRTimer.h"
#include "platform/device/Device.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"

namespace veldrane {

namespace TutorialManagerVariant {
/// The shine laid over the main button of a first-time document.
inline constexpr std::string_view kButtonShine = "<img class='tutorial_btn_fx' src='fx_wide_shine.png'/>";
} // namespace TutorialManagerVariant

namespace {

/// Whether the element is still part of that document, and not taken out of it since.
bool standsIn(const rml::Element& element, const rml::Document& document) {
    // The walk starts at the parent and climbs until it meets the document or runs out of parents.
    // An element taken out of the tree, or sitting in a subtree that was, ends on null and gives
    // false.
    Ref<rml::Element> at = element.GetParentNode();
    while (at && at.get() != &document)
        at = at->GetParentNode();
    return bool(at);
}

// Reads two numbers split at the first comma, with blanks around each allowed: "50, 25" gives 50
// and 25. Without a comma, or when either half is no number, there is no result, so a caller never
// sees half a pair.
std::optional<std::pair<double, double>> numberPair(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<double> first = Value(strings::trim(text.substr(0, comma))).optionalNumber();
    const std::optional<double> second = Value(strings::trim(text.substr(comma + 1))).optionalNumber();
    if (!first || !second)
        return std::nullopt;
    return std::pair(*first, *second);
}

// Runs the function and turns a standard exception into its message; no value means that it ran to
// the end. Anything thrown that does not derive from std::exception still passes through to the
// caller.
std::optional<std::string> plainPcall(const std::function<void()>& function) {
    try {
        function();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

} // namespace

// The manager is kept by reference and must outlive this object. Its current step, slice and
// watcher are read anew in each call, since they change as the tutorial moves on.
TutorialPresentation::TutorialPresentation(TutorialManager& manager) : _manager(manager) {}

void TutorialPresentation::pushMessageRML() {
    // A local reference keeps this step alive and the same throughout, even if a call below aborts
    // the slice and the manager's current step changes; the error message at the end still needs
    // its template name.
    const Ref<TutorialStep> step = _manager.currentStep;
    if (!step)
        return;
    const auto show = [&] {
        // The old popup goes first even when the new step has no template, so a step without one
        // simply clears the screen.
        closePopup();
        if (step->rmlTemplate().empty())
            return;
        loadPopupModal();
        setSkippableButton(true);
        // The load may have failed, and its result is not looked at: currentPopupDoc tells
        // instead. View popups are left out because loadPopupModal has already handed them their
        // bounds.
        if (currentPopupDoc && highlightElement && !currentPopupView)
            TutorialHighlighter::SetupHighlightAndArrow(
                currentPopupDoc, step,
                _manager.watcher().target ? std::optional(TutorialHighlighter::TargetRef{
                                                _manager.watcher().target->id, _manager.watcher().target->location,
                                                _manager.watcher().target->highlight})
                                          : std::nullopt);
        // A target in a scene takes its taps once the camera has reached it, and no sooner.
        if (_manager.watcher().target && _manager.watcher().target->isSceneTarget())
            return;
        // This case comes before the test for a target because a full-screen step needs none: with
        // no target, the tap advances the popup itself. It also serves view popups, which the
        // branch below does not.
        if (step->full_screen_clickable()) {
            setDefaultFullScreenClickable(getTargetBounds());
            return;
        }
        if (!_manager.watcher().target || !currentPopupDoc || currentPopupView)
            return;
        // The element that takes the tap depends on whether the target is highlighted. A document
        // that lacks it could never be tapped onward, so the slice is aborted instead of leaving
        // the player stuck.
        const std::string clickId = _manager.watcher().target->highlight ? "highlight_overlay" : "highlight_gradient";
        if (!currentPopupDoc->GetElementById(clickId)) {
            tutorial_print("could not find %s element to listen for clicks", clickId);
            _manager.abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ERROR);
            return;
        }
        addPopupClickListener(currentPopupDoc, clickId);
    };
    // A verbose tutorial tells where the failure came from.
    const std::optional<std::string> error =
        TutorialManager::IsVerbose() ? DebugUtils::FullTracePcall(show) : plainPcall(show);
    // An exception ends the whole tutorial, while the missing click element above ends just the
    // slice.
    if (error) {
        // The fault is the program's, whatever the tutorial makes of it.
        reportScriptError(*error);
        log::error("TUTORIAL: Unable to show RML %s, aborting: %s", step->rmlTemplate(), *error);
        _manager.abortTutorial(TutorialManager::ErrorCode::TUTORIAL_SLICE_ERROR);
    }
}

// The element must exist in the popup, as it is used unchecked; pushMessageRML looks it up before
// calling. The listener holds the document weakly, because a strong reference stored in the
// document's own listener would form a cycle and keep it alive.
void TutorialPresentation::addPopupClickListener(const Ref<rml::Document>& popup, const std::string& elementId) {
    const Ref<rml::Element> element = popup->GetElementById(elementId);
    auto kept = std::make_shared<Connection>(
        element->AddEventListener("click", _lifetime.guard([this, weak = Weak<rml::Document>(popup)](rml::Event&) {
            // The target is read at the time of the tap, not when the listener was added. After
            // the tap is passed on, the popup is advanced as well, unlike in setOverlayClickable,
            // where a tap with a target ends there.
            if (_manager.watcher().target) {
                simulateClick(_manager.watcher().target);
                _manager.watcher().executeUIChainCallback();
            }
            // Passing the click on may already have closed this popup, so the document is locked
            // and tested only afterwards.
            if (const Ref<rml::Document> document = weak.lock(); document && !document->IsUnloaded())
                popupAdvance(document);
        }),
                                  rml::Phase::Capture));
    // The unload listener shares ownership of the click connection and cuts it as the document
    // goes.
    _popupListeners["popup click"] = popup->AddUnloadListener([kept] { kept->disconnect(); });
}

void TutorialPresentation::popupAdvance(const Ref<rml::Document>& popup) {
    // A document with its own close script decides alone what closing means: neither closePopup
    // nor advanceSlice is called here for it.
    if (hasScript(popup, "close")) {
        callScript(popup, "close");
        return;
    }
    if (popup == currentPopupDoc) {
        if (!currentPopupView)
            _manager.logWeirdPopup("non-mvc popup without close()");
        // Closing must come before advancing. The next step may open its popup inside
        // advanceSlice, and a closePopup after that would take down the new one.
        closePopup();
        _manager.advanceSlice();
        return;
    }
    // A popup that is no longer the current one is just closed; advancing here would move the
    // slice on for a popup that the present step does not own.
    _manager.logWeirdPopup("non-current popup without close()");
    popup->Close();
}

// Needs a current step, which is used unchecked. Returns false when nothing could be loaded, and
// then leaves currentPopupDoc and currentPopupView as they were.
bool TutorialPresentation::loadPopupModal() {
    const Ref<TutorialStep> step = _manager.currentStep;
    const std::string name = step->rmlTemplate();
    tutorial_print("Tutorial: Popup as Modal %s", name);
    if (currentPopupDoc)
        tutorial_print("Opening a second popup, clobbering old popup");
    // The template's name picks the path: a name that starts with "v_" is loaded as a view with a
    // model, any other as a plain document.
    if (name.starts_with("v_")) {
        if (!SceneManager::GetInstance().getActiveScene())
            TutorialManager::ShowScene({});
        const Ref<ViewModel> view = PageView::LoadModal("tutorial_popup", step->data(), name);
        if (!view || !view->hasImpl()) {
            tutorial_print("Tutorial: Failed to load popup! %s", name);
            return false;
        }
        // Both members are set before startHighlightRefresh, which takes its weak reference from
        // currentPopupView.
        currentPopupView = view;
        currentPopupDoc = view->getImpl()->GetOwnerDocument();
        _ownPopupFiles.insert(currentPopupDoc->GetSourceURL());
        startHighlightRefresh();
        if (const Ref<TutorialPopupView> popup = view->view<TutorialPopupView>())
            popup->setupHighlight(getTargetBounds());
        NotifyScenes(true);
        return true;
    }
    Value data = step->data();
    const Ref<rml::Document> document = SceneManager::GetInstance().getUIContext().loadDocument(name, data);
    if (!document) {
        tutorial_print("Tutorial: Failed to load popup! %s", name);
        return false;
    }
    currentPopupDoc = document;
    // For a building step whose target is not in a scene, a click on the document is handed on to
    // the scene's target building. The scene is looked up at each click, so one that has gone by
    // then is simply ignored.
    if ((!_manager.watcher().target || !_manager.watcher().target->isSceneTarget()) && step->isBuildingClickStep()) {
        auto kept = std::make_shared<Connection>(document->AddEventListener("click", _lifetime.guard([](rml::Event&) {
            if (const Ref<MapScene> scene = CitySceneContext::current(); scene && scene->targetBuilding)
                scene->touchBuilding(scene->targetBuilding);
        })));
        _popupListeners["popup building tap"] = document->AddUnloadListener([kept] { kept->disconnect(); });
    }
    NotifyScenes(true);
    document->Show(rml::FocusStyle::Modal);
    addAnimation(document, step->animation_name());
    return true;
}

// Without a configured refresh count the highlight is placed once, by loadPopupModal, and not
// followed. A timer left from an earlier popup is cancelled first, so at most one runs.
void TutorialPresentation::startHighlightRefresh() {
    const std::optional<int> count = _manager.kTutorialGlobals.HIGHLIGHT_REFRESH_COUNT;
    if (!count)
        return;
    cancelHighlightRefresh();
    currentHighlightRefreshCounter = *count;
    // The view's layout may still move as it settles: its frame follows the target for a few ticks.
    refreshHighlightTimer = make<platform::ZRTimer>(
        0.1, true, _lifetime.guard([this, count = *count, weak = Weak<ViewModel>(currentPopupView)] {
            // The timer does not keep the view alive. closePopup leaves the timer running, and the
            // first tick that finds the view gone stops it here.
            const Ref<ViewModel> view = weak.lock();
            if (!view || !view->hasImpl())
                return cancelHighlightRefresh();
            // The tick that finds the counter at zero stops the timer but still places the
            // highlight one last time. With a count of 5, five ticks bring it from 5 to 0 and a
            // sixth does the final placement.
            if (currentHighlightRefreshCounter <= 0) {
                cancelHighlightRefresh();
                currentHighlightRefreshCounter = count;
            }
            --currentHighlightRefreshCounter;
            if (const Ref<TutorialPopupView> popup = view->view<TutorialPopupView>(); popup && !view->isCleanedUp())
                popup->setupHighlight(getTargetBounds());
        }));
}

void TutorialPresentation::cancelHighlightRefresh() {
    // The member is emptied before the cancel, so a second call finds nothing to do.
    if (const Ref<platform::ZRTimer> timer = std::exchange(refreshHighlightTimer, nullptr))
        timer->cancel();
}

void TutorialPresentation::addAnimation(const Ref<rml::Document>& document, const std::string& uid) {
    const StaticClass* animations = uid.empty() ? nullptr : StaticData::FindClass("TutorialAnimationData");
    const StaticData* animation = animations ? animations->GetByUID(uid) : nullptr;
    // The document is its own body.
    const Ref<rml::Element> body = document;
    // An empty uid, an unknown class or entry, or a field that is not text all end here, and the
    // popup simply shows without animation.
    if (!animation || !animation->field("rml_tag"_k).isText())
        return;
    const Ref<rml::Element> holder = document->CreateElement("div");
    holder->SetClass("ani_bg", true);
    // The markup comes with the downloaded sheets: it is held to what downloaded markup may do.
    InlineHandlers::MarkAsDownloaded(*holder);
    body->AppendChild(holder);
    holder->SetInnerRML(Markup::trusted(animation->field("rml_tag"_k).text()));
}

void TutorialPresentation::closePopup() {
    // Both members are emptied before anything is closed, so code that runs during the close and
    // comes back here finds no popup and does not close it twice.
    const Ref<rml::Document> document = std::exchange(currentPopupDoc, nullptr);
    if (const Ref<ViewModel> view = std::exchange(currentPopupView, nullptr)) {
        // Closing the view is enough for a view popup; its document is not closed separately.
        view->close();
        return;
    }
    if (document && !document->IsUnloaded())
        document->Close();
}

void TutorialPresentation::setSkipAllButton(std::string_view id) {
    if (!currentPopupDoc)
        return;
    // This can only reveal the button. When skipping is not on offer, the button keeps whatever
    // state the document gave it.
    if (const Ref<rml::Element> button = currentPopupDoc->GetElementById(id); button && _manager.skip_tutorial)
        button->RemoveClass("hide");
}

void TutorialPresentation::setSkippableButton(bool on) {
    // The skip-all button depends on the manager's skip_tutorial alone, so it is handled before
    // the test of whether this slice can be skipped.
    setSkipAllButton();
    if (!currentPopupDoc || !_manager.isSliceSkippable())
        return;
    const Ref<rml::Element> skip = currentPopupDoc->GetElementById("tutorial_skip");
    if (!skip)
        return;
    skip->SetClass("hide", !on);
    // Android's own buttons stand over the bottom of the screen: the skip button is as tall as the bar below them.
    if (on && platform::Device::GetInstance().isAndroid())
        skip->SetProperty("height", fmt::format("{}pt", UINavMenu::GetInstance().getHeight()));
}

// Finds the area to highlight, in this order: the element set as highlight, the element passed in,
// the one that the step names, and last the step's arrow position. No value means that none of
// them gave a place.
std::optional<RectF> TutorialPresentation::getTargetBounds(const Ref<rml::Element>& element) const {
    Ref<rml::Element> found = highlightElement ? highlightElement : element;
    if (!found && _manager.currentStep) {
        const std::vector<std::string> ids =
            strings::split(_manager.currentStep->highlight(), ",", strings::EmptyParts::Skip);
        // Only a step that names exactly one id is searched for. A list such as "a,b" goes
        // straight on to the arrow position.
        if (ids.size() == 1 && !strings::trim(ids[0]).empty()) {
            if (const auto result = TutorialHighlighter::SearchAllLocations(strings::trim(ids[0])))
                found = result->element;
        }
    }
    if (found)
        return found->GetRenderedBounds();
    if (!_manager.currentStep)
        return std::nullopt;
    const std::optional<std::pair<double, double>> point = numberPair(_manager.currentStep->arrowPos());
    // The position counts as unset only when both parts are zero or less; "0,30" is still a place
    // on the left edge.
    if (!point || (point->first <= 0 && point->second <= 0))
        return std::nullopt;
    const SizeF window = SceneManager::GetInstance().getUIContext()->GetDimensions();
    // The position is in percent of the window, and the result is a small rectangle around that
    // point. In a window of 1000 by 800, "50,25" is the point 500,200, so the rectangle starts at
    // 499,199 and is 2 wide and 2 high.
    return RectF{{point->first / 100 * window.w - 1, point->second / 100 * window.h - 1}, {2, 2}};
}

void TutorialPresentation::setHighlightElementById(std::string_view id) {
    const auto found = TutorialHighlighter::SearchAllLocations(id);
    // Without an open popup, or when the id is not found, the earlier highlight stays as it was.
    // The element and its flag are set together here and cleared together in
    // clearHighlightElement.
    if (found && currentPopupDoc) {
        highlightElement = found->element;
        shouldHighlight = true;
    }
}

void TutorialPresentation::showHighlightElement() {
    if (!highlightElement || !currentPopupDoc)
        return;
    // A view popup places its highlight from bounds, while a document popup has it set up from the
    // element's id.
    if (currentPopupView) {
        if (const Ref<TutorialPopupView> popup = currentPopupView->view<TutorialPopupView>())
            popup->setupHighlight(getTargetBounds());
        return;
    }
    const std::string id = highlightElement->GetId();
    if (const std::optional<std::string> failure = TutorialHighlighter::SetupHighlightAndArrow(
            currentPopupDoc, _manager.currentStep, TutorialHighlighter::TargetRef{id, {}, true}))
        tutorial_print("cannot highlight %s: %s", id, *failure);
}

void TutorialPresentation::clearHighlightElement(std::string_view elementId) {
    // An empty id clears whatever is highlighted. A given id clears only its own element, so with
    // "b" highlighted a late call for "a" changes nothing.
    if (elementId.empty() || !highlightElement || highlightElement->GetId() == elementId) {
        highlightElement = nullptr;
        shouldHighlight = false;
    }
}

void TutorialPresentation::setOverlayPosition(const RectF& bounds) {
    // View popups move their own highlight; in a document popup the element highlight_gradient is
    // moved instead, and a document without it is left alone.
    if (const Ref<TutorialPopupView> popup = currentPopupView ? currentPopupView->view<TutorialPopupView>() : nullptr) {
        popup->setHighlightPosition(bounds);
        return;
    }
    if (!currentPopupDoc)
        return;
    const Ref<rml::Element> gradient = currentPopupDoc->GetElementById("highlight_gradient");
    if (!gradient)
        return;
    TutorialHighlighter::SetElementBounds(bounds, gradient);
    if (_manager.currentStep && _manager.currentStep->overlayAmount())
        gradient->SetProperty(
            "aux-color", fmt::format("#000000{:02x}", static_cast<int>(*_manager.currentStep->overlayAmount()) & 0xff));
}

void TutorialPresentation::setOverlayOnTile(int slot) {
    if (!currentPopupDoc)
        return;
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    std::optional<RectF> bounds;
    // The scene is asked as a target control first, and as a city map only if it is none. With no
    // active scene both casts give null, and the slot is reported as not found.
    if (auto* control = dynamic_cast<ITargetControl*>(scene.get()))
        bounds = control->getTarget2DRect(Value(slot));
    else if (auto* city = dynamic_cast<MapScene*>(scene.get()))
        if (const Ref<RenderBuilding> building = city->getRenderSlotById(slot))
            bounds = building->getScreenRect();
    if (!bounds) {
        log::warning("TUTORIAL: building slot %d is not on the screen", slot);
        CommonPopups::Ok({.description = {"tutorial_slot_not_found", {{"slot", slot}}}});
        return;
    }
    setOverlayPosition(*bounds);
}

// Makes the current popup react to taps. With a target, the tap must fall inside rect, unless
// fullScreen is set or there is no rect; without a target, a tap anywhere advances the popup.
void TutorialPresentation::setOverlayClickable(std::optional<RectF> rect, bool fullScreen) {
    const Ref<rml::Document> popup = currentPopupDoc;
    if (!popup)
        return;
    // The target is copied now and captured by the handler, so a later tap acts on the target this
    // overlay was set up for, even if the watcher has moved on.
    const std::optional<Target> clickTarget = _manager.watcher().target;
    if (rect && !currentPopupView) {
        setOverlayPosition(*rect);
        // The focus point is the middle of the rectangle: corners 10,10 and 50,30 give 30,20.
        TutorialHighlighter::SetFocusPoint({(rect->left() + rect->right()) / 2, (rect->top() + rect->bottom()) / 2});
    }
    const auto onClick =
        _lifetime.guard([this, rect, fullScreen, clickTarget, weak = Weak<rml::Document>(popup)](PointF at) {
            if (clickTarget) {
                // With a rectangle from 10,10 to 50,30, a tap at 60,20 is dropped here and the
                // step goes on waiting.
                if (rect && !fullScreen && !rect->contains(at)) {
                    tutorial_print("tap (%s,%s) is outside (%s,%s),(%s,%s), ignoring", at.x, at.y, rect->left(),
                                   rect->top(), rect->right(), rect->bottom());
                    return;
                }
                simulateClick(clickTarget);
                _manager.watcher().executeUIChainCallback();
                return;
            }
            if (const Ref<rml::Document> document = weak.lock(); document && !document->IsUnloaded())
                popupAdvance(document);
        });
    // Both kinds of popup share the one handler and differ only in where the tap's position comes
    // from.
    if (const Ref<TutorialPopupView> view = currentPopupView ? currentPopupView->view<TutorialPopupView>() : nullptr) {
        view->setClickListener([onClick](ViewModel&, const ClickEvent& event) {
            onClick(PointF{static_cast<double>(event.x), static_cast<double>(event.y)});
        });
    } else {
        // Listening in the bubble phase on the document lets the elements inside it handle the
        // click before the overlay does.
        auto kept = std::make_shared<Connection>(popup->AddEventListener(
            "click",
            [onClick](rml::Event& event) {
                onClick(PointF{event.GetParameter("mouse_x"_k).number(), event.GetParameter("mouse_y"_k).number()});
            },
            rml::Phase::Bubble));
        _popupListeners["popup overlay"] = popup->AddUnloadListener([kept] { kept->disconnect(); });
    }
    // The arrow is drawn only for a document popup whose step gives an arrow position, and it
    // needs a rectangle to point at.
    if (rect && !currentPopupView && _manager.currentStep && !_manager.currentStep->arrowPos().empty())
        TutorialHighlighter::SetupArrow(popup, _manager.currentStep, *rect, _manager.arrow_str);
}

bool TutorialPresentation::isFullScreenClickable() const {
    return _manager.currentStep && _manager.currentStep->full_screen_clickable();
}

void TutorialPresentation::setDefaultFullScreenClickable(std::optional<RectF> rect) {
    // While disableFullScreenPath is set, no click handler is installed here at all.
    if (!disableFullScreenPath)
        setOverlayClickable(rect, true);
}

void TutorialPresentation::simulateClick(const std::optional<Target>& given) {
    // A copy is needed: callers pass the watcher's own target by reference, and the click may
    // replace or clear it before the callback below is run. Without a given target, the watcher's
    // present one is used.
    const std::optional<Target> clicked = given ? given : _manager.watcher().target;
    const Value sliceId = _manager.currentSlice ? Value(_manager.currentSlice->slice_id()) : Value();
    const Value stepId = _manager.currentStep ? Value(_manager.currentStep->step_id()) : Value();
    if (!clicked) {
        UserActions::GetInstance().addData({{"event", "log"},
                                            {"name", "simulateClick_target_notfound"},
                                            {"slice_id", sliceId},
                                            {"step_id", stepId},
                                            {"sequence_id", _manager.sequence_id}});
        return;
    }
    if (clicked->isSceneTarget()) {
        const Ref<SceneBase> scene = clicked->scene.lock();
        // A scene target is clicked through its scene's control. If the scene is gone or is no
        // such control, the code falls through to the watched element instead.
        if (auto* control = dynamic_cast<ITargetControl*>(scene.get())) {
            control->cancelTargetHighlight(clicked->key);
            // A control that cannot find the key aborts the slice, and the target's callback is
            // not run, since no click took place.
            if (!control->clickTarget(clicked->key)) {
                _manager.showError(fmt::format("Cannot find highlighted target to click {}", clicked->id));
                _manager.abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ERROR);
                return;
            }
            if (clicked->callback)
                clicked->callback();
            return;
        }
    }
    if (!_manager.watcher().hasWatcherData())
        return;
    Ref<rml::Element> element = _manager.watcher().watchedElement();
    const Ref<rml::Document> document = _manager.watcher().watchedDocument();
    // A page that fills its content anew, as an answer comes, replaces the element that the step found by one of the
    // same id: the tap goes to the one that the page shows now, since the one it replaced no longer does anything.
    if (element && document && !element->GetId().empty() && !standsIn(*element, *document))
        if (const Ref<rml::Element> shown = document->GetElementById(element->GetId()))
            element = shown;
    // Recorded before the test for a missing element, so a tap that found nothing to click still
    // leaves an entry, under the target's own id.
    UserActions::GetInstance().addData({{"event", "log"},
                                        {"name", "simulateClick_watcher"},
                                        {"elem_id", element ? element->GetId() : clicked->id},
                                        {"slice_id", sliceId},
                                        {"step_id", stepId},
                                        {"sequence_id", _manager.sequence_id}});
    if (!element)
        return;
    element->Click();
    if (clicked->callback)
        clicked->callback();
}

void TutorialPresentation::setMessageTimer(double seconds) {
    // A step that names no time would otherwise hold its transparent screen up for good.
    messageTime = std::max(0.0, seconds);
    // A total above zero marks the timer as running, so a time of zero gets a tiny total in its
    // place. updateWaits then ends the wait on its first update with a positive dt.
    totalMessageTime = messageTime > 0 ? messageTime : 1e-9;
    LoadingScreenManager::ShowLoadingScreen({.persist = true, .opacity = 0.0, .hide_spinner = true});
}

// Ends the wait without advancing the slice, and takes down the invisible loading screen that
// setMessageTimer put up; updateWaits does not hide it itself.
void TutorialPresentation::clearMessageTime() {
    messageTime = 0;
    totalMessageTime = 0;
    LoadingScreenManager::HideLoadingScreen(true);
}

void TutorialPresentation::updateWaits(double dt) {
    if (totalMessageTime > 0) {
        messageTime -= dt;
        // The wait ends once the time falls below zero, not at zero: 2 seconds in updates of 0.5
        // stand at 0 after the fourth and end on the fifth.
        if (messageTime < 0) {
            // Cleared before advancing, because the next step may start a timer of its own inside
            // that call, and clearing afterwards would wipe it out.
            totalMessageTime = 0;
            _manager.unlockAndAdvanceSlice();
        }
    }
    if (waitBuildingSynchronized) {
        const Ref<MapScene> scene = CitySceneContext::current();
        // A missing city scene counts as finished, so leaving the city does not hold the tutorial
        // up. The flag is dropped before advancing, so that the next step can set it again.
        if (!scene || !scene->getConstructingBuildingSlotId()) {
            waitBuildingSynchronized = false;
            _manager.unlockAndAdvanceSlice();
        }
    }
}

// Lays a layer over the UI while slices are queued and the feature is active. It can be called
// repeatedly: a layer that still stands is kept, and one that failed to load is dropped, so the
// next call tries again.
void TutorialPresentation::blockUiBesideTutorial() {
    if (!GameFeatureCohort::isActive("TutorialBlocksUiFeature") || _manager.queuedSlices.empty())
        return;
    // Closed by another hand, the layer counts as gone.
    if (overlay && overlay->hasImpl() && !overlay->isCleanedUp())
        return;
    overlay = PageView::LoadPopup("tutorial_overlay", {}, {}, rml::FocusStyle::None, true);
    if (overlay && !overlay->hasImpl())
        overlay = nullptr;
    if (overlay)
        _ownPopupFiles.insert(overlay->getImpl()->GetOwnerDocument()->GetSourceURL());
}

void TutorialPresentation::closeOverlay() {
    if (const Ref<ViewModel> layer = std::exchange(overlay, nullptr))
        layer->close();
}

// Gives the source URLs of the view popup and the overlay that are open at this moment. A popup
// loaded as a plain document is not among them.
std::vector<std::string> TutorialPresentation::ownPopups() const {
    std::vector<std::string> names;
    for (const Ref<ViewModel>& view : {currentPopupView, overlay}) {
        if (view && view->hasImpl())
            names.push_back(view->getImpl()->GetOwnerDocument()->GetSourceURL());
    }
    return names;
}

bool TutorialPresentation::isBuildingClickStep() const {
    return _manager.currentStep && _manager.currentStep->isBuildingClickStep();
}

// A scene that is passed in takes precedence over the current city scene; with neither, nothing
// happens.
void TutorialPresentation::NotifyScenes(bool on, Ref<MapScene> cityScene) {
    if (!cityScene)
        cityScene = CitySceneContext::current();
    if (cityScene)
        cityScene->setTutorial(on);
}

void TutorialPresentation::toggleInputAllowed(bool on) {
    tutorial_print("Toggle Input Enabled: %s", on);
    SceneManager::GetInstance().getUIContext().setInputEnabled(on);
}

int TutorialPresentation::setupTextForPopup(const Ref<rml::Element>& popup, const Ref<rml::Element>& header,
                                            const Ref<rml::Element>& text, const Value& step, bool keepHidden) {
    if (!header || !text || !step.isTable())
        return 0;
    const auto fill = [keepHidden](const Ref<rml::Element>& element, const Value& key, bool heading) {
        // A missing or empty text hides its element, unless keepHidden is set, in which case the
        // element's classes stay untouched.
        if (!key.isText() || key.text().empty()) {
            if (!keepHidden)
                element->AddClass("hide");
            return false;
        }
        const std::string text = localize(key);
        element->SetInnerRML(heading ? markup("<h2><val>{}</val></h2>", text) : markup("<h3><val>{}</val></h3>", text));
        element->RemoveClass("hide");
        return true;
    };
    const bool withHeader = fill(header, step["popupHeader"_k], true);
    const bool withText = fill(text, step["popupText"_k], false);
    // The popup as a whole is hidden only when both parts are empty; a text without a header still
    // shows it. This applies with keepHidden as well.
    if (popup)
        popup->SetClass("hide", !withHeader && !withText);
    return 0;
}

void TutorialPresentation::setupPositionForPopup(const Ref<rml::Element>& popup, const Value& step) {
    if (!popup || !step.isTable())
        return;
    // A step that gives no place or size keeps those of its document.
    if (const std::string place = step["popupPos"_k].text(); !place.empty()) {
        if (const std::optional<std::pair<double, double>> position = numberPair(place)) {
            // The drift pushes the popup away from the middle of the screen: downward when it is
            // placed below 50 percent, upward otherwise, with exactly 50 counted as upward.
            const double top = position->second > 50 ? position->second + TutorialManager::POPUP_DRIFT_AMOUNT
                                                     : position->second - TutorialManager::POPUP_DRIFT_AMOUNT;
            popup->SetProperty("left", fmt::format("{}%", position->first));
            popup->SetProperty("top", fmt::format("{}%", top));
        } else {
            log::error("Invalid format");
        }
    }
    const std::string size = step["popupDimm"_k].text();
    const std::size_t comma = size.find(',');
    if (size.empty())
        return;
    if (comma == std::string::npos) {
        log::info("invalid format");
        return;
    }
    // Sizes are percentages too: "80,40" gives a width of 80%.
    popup->SetProperty("width", fmt::format("{}%", Value(strings::trim(size.substr(0, comma))).number()));
    if (strings::trim(size.substr(0, comma)) == "1")
        popup->SetProperty("height", "auto");
}

void TutorialPresentation::setupButtonForElement(const Ref<rml::Element>& element, const Value& /*step*/) {
    const std::string& buttonClass = TutorialManager::getInstance().button_class;
    // Without a configured class the button keeps its default look; the two default classes are
    // removed only when there is another to take their place.
    if (!element || buttonClass.empty())
        return;
    element->RemoveClass("bluebtn");
    element->RemoveClass("ok");
    element->AddClass(buttonClass);
}

// Does nothing unless the document has the welcome button. Called without an id,
// clearHighlightElement drops any highlight, so the shine on the button is what remains to draw
// the eye.
void TutorialPresentation::highlightSelf(const Ref<rml::Document>& document, const Value& step) {
    const Ref<rml::Element> button = document ? document->GetElementById("FTE_Welcome_okbutton") : nullptr;
    if (!button)
        return;
    button->AppendChildFromRML(markup(TutorialManagerVariant::kButtonShine), true);
    TutorialManager::getInstance().presentation().clearHighlightElement();
    if (step["no_tint"_k].number() == 1) {
        if (const Ref<rml::Element> background = document->GetElementById("bg"))
            background->AddClass("hide");
    }
}

// No value means that there was no element to ask, which a caller can tell apart from a layout
// that is not right-to-left.
std::optional<bool> TutorialPresentation::IsRtlLayout(const Ref<rml::Element>& element) {
    if (!element)
        return std::nullopt;
    return element->GetProperty("direction") == "1";
}

} // namespace veldrane
