/*
 * Gives testers a menu and plays the tutorial automatically with simulated taps, keeping a record
 * for each slice. `TestMenu::Start` sets up the event listeners and then brings back a menu that
 * was left permanent. A repeating timer drives `tick`, and an open menu learns of starts and stops
 * through the `changed` signal. Tutorial events fill the slice records in the shared state, which
 * are loaded from the file cache on first use and written back when the application goes to the
 * background.
 */
#include "game/devtools/testing/TestMenu.h"

#include "base/Log.h"
#include "base/Random.h"
#include "framework/core/events/EventManager.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/diagnostics/ClientLogRecorder.h"
#include "framework/scene/SceneManager.h"
#include "framework/settings/FileCache.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/devtools/sandbox/SandboxDemoWorldController.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialUtils.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/world/WorldScene.h"
#include "platform/app/Clock.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane {

namespace {

constexpr std::string_view kMenuNamespace = "test_tool";
constexpr std::string_view kFlagNamespace = "tutorial";
constexpr std::string_view kResultNamespace = "tutorial_result";
constexpr double kTickSeconds = 2;

// `menu` is weak, so the state does not keep a closed document alive. An unset `slices` means that
// the stored results have not been looked at yet, whereas an empty map means that there are none.
struct TestToolState final : Singleton<TestToolState> {
    Weak<rml::Document> menu;
    bool initialized = false;
    TestTutorial::State observed;
    Signal<const TestTutorial::State&> changed;
    std::optional<Value> slices;
    Ref<ZRTimer> tick;
    ClientLogRecorder recorder{"tutorial"};
    Connections listeners;
};

TestToolState& state() {
    return TestToolState::GetInstance();
}

// Signals only a real change: stopping a stopped test is silent, while restarting a running one
// signals false and then true.
void setRunning(bool running) {
    TestToolState& tool = state();
    if (std::exchange(tool.observed.auto_test_running, running) != running)
        tool.changed(tool.observed);
}

// Gives 0 when there is no empire, and `GetSlices` then compares the stored user id with 0.
std::int64_t currentUserId() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->user_id() : 0;
}

Value currentSequenceId() {
    return TutorialManager::GetInstance().sequence_id;
}

/// Plays the current step as a player would: a tap anywhere, a tap on the highlighted target, or the step's own
/// advance.
void playCurrentStep() {
    TutorialManager& tutorial = TutorialManager::GetInstance();
    const Ref<rml::Document> popup = tutorial.presentation().currentPopupDoc;
    // A step that takes a tap anywhere is played by clicking its popup, unless it wants a building
    // tapped. With no popup nothing is clicked, and the next tick tries again.
    if (tutorial.isFullScreenClickable() && !tutorial.isBuildingClickStep()) {
        if (popup)
            popup->Click();
        return;
    }
    if (tutorial.watcher().target) {
        // Which element is looked up depends on whether the target is highlighted. If the popup or
        // that element is missing, the tick passes without a click.
        const Ref<rml::Element> overlay =
            popup ? popup->GetElementById(tutorial.watcher().target->highlight ? "highlight_overlay"
                                                                               : "highlight_gradient")
                  : nullptr;
        if (overlay)
            overlay->Click();
        return;
    }
    // Reached when neither a full-screen tap nor a watched target applies, so the step is advanced
    // directly.
    TutorialUtils::simulateAdvanceStep();
}

/// Taps one building that a tap slice highlights; false when there is none to tap.
bool tapHighlightedBuilding() {
    const auto& highlighted = TapSliceHandler::GetInstance().highlight_map;
    const auto uids = highlighted.find("BuildingUID");
    const Ref<CityScene> city = CityScene::GetInstance();
    // The test for an empty set must precede the draw below, whose range would otherwise be 0 to
    // -1. The active scene is checked as well as the `CityScene` object, so that no tap is made
    // while another scene is in front.
    if (uids == highlighted.end() || uids->second.empty() || !city ||
        SceneManager::GetInstance().getActiveSceneName() != "City")
        return false;
    auto pick = uids->second.begin();
    // Picks one entry at random, so repeated ticks can reach different buildings; with three uids
    // the index lies from 0 to 2.
    std::advance(pick, Random::GetInstance().integer(0, static_cast<int>(uids->second.size()) - 1));
    const Ref<City> model = City::current();
    const HighestBuilding building = model ? model->getHighestLevelBuildingWithUID(pick->first) : HighestBuilding();
    // Stays null when the city has no such building or no render slot is found for it; the false
    // returned below makes `tick` try highlighted elements instead.
    const Ref<RenderBuilding> shown = building.building ? city->getRenderSlotById(building.building->slot()) : nullptr;
    if (!shown)
        return false;
    city->touchBuilding(shown);
    return true;
}

/// Clicks one element that a tap slice highlights, or the flicker over it.
void clickHighlightedElement() {
    const auto& highlighted = TapSliceHandler::GetInstance().highlight_map;
    const auto ids = highlighted.find("RmlID");
    if (ids == highlighted.end() || ids->second.empty())
        return;
    // Only the first highlighted id is searched for, in the order of the container.
    const std::optional<TutorialHighlighter::SearchResult> found =
        TutorialHighlighter::SearchAllLocations(ids->second.begin()->first);
    if (!found || !found->element)
        return;
    const Ref<rml::Element> flicker = found->element->GetElementById("__flicker__");
    (flicker ? flicker : found->element)->Click();
}

/// One action of the test: play the tutorial's step, or answer the consent popup, or return to the city with no popup
/// in the way and tap what a tap slice highlights.
void tick() {
    if (TutorialManager::GetInstance().isActive())
        return playCurrentStep();
    // The consent popup has to be answered before the `CloseAll` below. The return applies even
    // when no yes button is found, so that call is not reached while this popup is open.
    if (const Ref<rml::Document> consent = Popup::GetPopup("v_coppa_popup_v2.rml")) {
        if (const Ref<rml::Element> yes = consent->GetElementById("yes_btn"))
            yes->Click();
        return;
    }
    Popup::CloseAll();
    SceneManager::GetInstance().setActiveScene("City", true);
    // If the city is not the active scene yet, this returns false and the element click is tried;
    // a later tick can then tap the building.
    if (!tapHighlightedBuilding())
        clickHighlightedElement();
}

/// Each tester's menu entry names what it does.
class TestMenuScreen final : public DocumentController {
    void onLoad() override {
        onClick("close", [](rml::Event&) { TestMenu::HideMenu(); });
        onClick("auto_tutorial", [](rml::Event&) {
            if (TestTutorial::IsRunning())
                TestTutorial::StopAutoTest();
            else
                TestTutorial::StartAutoTest();
        });
        // Hiding the menu also drops its permanent flag, so after a visit to the demo world the
        // menu does not come back at the next start.
        onClick("demo_world", [](rml::Event&) {
            TestMenu::HideMenu();
            const Ref<SandboxDemoWorldController> world = make<SandboxDemoWorldController>();
            WorldScene::Enter(world, world->getCurrentPlayerLocation());
        });
        // Clearing the results fires no signal, so the count is refreshed by hand.
        onClick("clear_results", [this](rml::Event&) {
            TestTutorial::ClearSlices();
            showState();
        });
        // The test may start or stop from elsewhere too: at the first city of a flagged start, or from a driver.
        _watched = TestTutorial::StateChanged().connect([this](const TestTutorial::State&) { showState(); });
        // The signal reports later changes only, so the texts need this first fill.
        showState();
    }

    void showState() {
        setLocalizedText("auto_tutorial", TestTutorial::IsRunning() ? "devtools_test_stop" : "devtools_test_start");
        setLocalizedText("results", "devtools_test_results", {{"count", TestTutorial::GetSlices().size()}});
    }

    Connection _watched;
};

} // namespace

namespace TestMenu {

void ShowMenu(bool isPermanent) {
    // An open menu is left alone, yet the flag below is still stored, so a menu opened for one run
    // can be made permanent afterwards. When loading gives no document, a later call tries again.
    if (!state().menu.lock()) {
        const Ref<rml::Document> menu = SceneManager::GetInstance().getUIContext().loadDocument(kDocument);
        if (menu)
            menu->Show();
        state().menu = menu;
    }
    if (isPermanent)
        FileCache::Set(kMenuNamespace, "menu_config"_k, {{"show_menu", true}});
}

void HideMenu() {
    if (const Ref<rml::Document> menu = state().menu.lock())
        menu->Close();
    state().menu = nullptr;
    // Drops the stored `show_menu` flag, whether or not a menu was open.
    FileCache::Flush(kMenuNamespace);
}

bool IsShown() {
    return bool(state().menu.lock());
}

void Register() {
    Documents::Register<TestMenuScreen>(kDocument);
}

void Start() {
    TestTutorial::Init();
    TaskScheduler::GetInstance().spawn([] {
        if (FileCache::Get(kMenuNamespace, "menu_config"_k)["show_menu"_k].truthy())
            ShowMenu(false);
    });
}

void ArmAutoTutorialTest() {
    TestTutorial::WriteFlagToTestTutorial();
}

} // namespace TestMenu

namespace TestTutorial {

void Init() {
    // Without this guard a second call would add the listeners again, and each event would be
    // handled twice.
    if (std::exchange(state().initialized, true))
        return;
    using EventManager::Event;
    Connections& listeners = state().listeners;
    listeners += EventManager::AddListener(Event::FirstBeginCityScene, [] { TestTutorial(); });
    listeners +=
        EventManager::AddListener(Event::SlicesDownloaded, [](Arguments arguments) { AddSlices(arguments[0]); });
    listeners += EventManager::AddListener(
        Event::EndSlice, [](Arguments arguments) { OnEndSlice(arguments[0], arguments[1].integer()); });
    listeners += EventManager::AddListener(
        Event::EndStep, [](Arguments arguments) { OnEndStep(arguments[0], arguments[1].integer()); });
    listeners += ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kApplicationBackground,
                                                                 [] { SaveResults(); });
    state().recorder.start();
}

void WriteFlagToTestTutorial() {
    FileCache::Set(kFlagNamespace, "test_tutorial"_k, {{"auto_tutorial", true}});
}

void TestTutorial() {
    if (FileCache::Get(kFlagNamespace, "test_tutorial"_k)["auto_tutorial"_k].truthy())
        StartAutoTest();
    FileCache::Set(kFlagNamespace, "test_tutorial"_k, {{"auto_tutorial", false}});
}

void StartAutoTest() {
    // Cancels an earlier timer first, so that two timers never play the tutorial side by side.
    StopAutoTest();
    state().tick = make<ZRTimer>(kTickSeconds, true, tick);
    setRunning(true);
}

void StopAutoTest() {
    if (state().tick)
        state().tick->cancel();
    state().tick = nullptr;
    setRunning(false);
}

bool IsRunning() {
    return state().observed.auto_test_running;
}

const State& GetState() {
    return state().observed;
}

Signal<const State&>& StateChanged() {
    return state().changed;
}

void ClearSlices() {
    // An empty map, not an unset value, keeps `GetSlices` from reading the cache again and gives
    // it something to return when it calls this function itself.
    state().slices = Value::map();
    FileCache::Flush(kResultNamespace);
}

void AddSlices(const Value& slices) {
    if (!slices.isTable())
        return;
    Value known = GetSlices();
    for (const Value& slice : slices.items())
        known.set(slice["slice_id"_k].text(), slice);
}

// Loads the stored results on the first call. Those of another user or another tutorial sequence
// are dropped, not mixed with the current run. Each branch fills `slices`, directly or through
// `ClearSlices`, which the final dereference relies on.
const Value& GetSlices() {
    std::optional<Value>& slices = state().slices;
    if (slices)
        return *slices;
    const Value stored = FileCache::Get(kResultNamespace, "tutorial_result"_k);
    if (stored.empty()) {
        slices = Value::map();
    } else if (stored["user_id"_k].integer64() != currentUserId() || stored["sequence_id"_k] != currentSequenceId()) {
        ClearSlices();
    } else {
        slices = stored["slices"_k].isTable() ? stored["slices"_k] : Value::map();
    }
    return *slices;
}

void OnEndStep(const Value& sliceId, int stepNumber) {
    const Value slice = GetSlices()[sliceId.text()];
    // Step numbers start at 1 and list positions at 0, so step 3 is entry 2.
    const Value step = slice["steps"_k].at(static_cast<std::size_t>(stepNumber - 1));
    if (step.isTable())
        Value(step).set("ts"_k, platform::Clock::GetInstance().getWallTime());
}

void OnEndSlice(const Value& sliceId, int reason) {
    Value slice = GetSlices()[sliceId.text()];
    // A slice that was never added has no record, and its end is ignored.
    if (!slice.isTable())
        return;
    slice.set("code"_k, reason);
    // Only a positive reason attaches the recorded log; for 0 or less the code is stored alone.
    if (reason > 0)
        slice.set("log"_k, Value::listOf(state().recorder.popLogs()));
}

void SaveResults() {
    const Value sequence = currentSequenceId();
    // Without an empire or a sequence the record could not be matched to its owner on loading, so
    // what was stored before is left as it is.
    if (!Empire::current() || sequence.isAbsent())
        return;
    FileCache::Set(kResultNamespace, "tutorial_result"_k,
                   {{"sequence_id", sequence}, {"user_id", currentUserId()}, {"slices", GetSlices()}});
}

} // namespace TestTutorial

} // namespace veldrane
