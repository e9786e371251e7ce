#include "FuzzSeeds.h"
#include "KeptFixture.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/flow/GameFlowController.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/tutorial/TutorialDownloadManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/BuildingLevelSliceHandler.h"
#include "game/tutorial/slices/ClickSliceHandler.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "game/tutorial/slices/RmlSliceHandler.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/app/Clock.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

using namespace veldrane;

// Each input is tutorial data as the game server sends it. When its first byte is even, the rest is the start-up's
// tutorial table (completion bits, the first-time flag and the slices with their steps); when it is odd, the rest is
// the answer to the download of the contextual slices. Either way the tutorial then plays on: its reports are
// answered, each step's document is closed, time passes, and taps, documents, building levels and condition attempts
// try every contextual trigger.
//
// Whatever the data holds, errors may be logged and script errors reported, but nothing may crash, hang, leak or misuse
// memory; leaks are looked for once the process ends. One client takes the inputs in turn: after each, the slice that
// runs ends, every slice leaves the trigger handlers, the manager, the download and the game flow start again from no
// tutorial, and the requests, popups, log and clocks are put back, so that a finding replays from its file alone. An
// input that names a battle or a world, which a step can open and no reset closes, or that leaves another scene
// showing, is followed by a fresh client.

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kReports[] = {"start_slice",       "set_step_index",          "completed_step",
                                         "completed_slice",   "completed_slice_by_type", "completed_fte",
                                         "completed_tutorial"};

class Fixture {
public:
    Fixture() {
        // Anything may be logged: the sanitizers, not the log, judge.
        client.allowLog("");
        syncPlainPlayer();
        GameFlowController::getInstance().needShowCoppa = false;
        SceneManager::GetInstance().addScene(city);
        SceneManager::GetInstance().setActiveScene(city);
        for (const std::string_view report : kReports)
            client.server().always("tutorial/" + std::string(report));
        const platform::Clock& clock = platform::Clock::GetInstance();
        _wallTime = clock.getWallTime();
        _serverTime = clock.hasServerTime() ? std::optional(clock.getServerTime()) : std::nullopt;
        _start = Start::of(tutorial());
    }
    ~Fixture() { client.activate(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void configure(const Value& table) {
        protect([&] { tutorial().configure(table); });
        client.advance(1);
        protect([] { tutorial().isActive() || tutorial().startTutorial(); });
    }

    void download(const std::string& answer) {
        configure({{"completed", ""}, {"isFTE", 0}, {"slices", Value::list()}});
        protect([] { TutorialDownloadManager::getInstance().syncContextual(); });
        client.frames(2);
        if (client.server().count("tutorial/get_session_data") == 0)
            return;
        ScriptedRequest& request = client.server().last("tutorial/get_session_data");
        if (const std::optional<Value> data = json::decode(answer))
            request.answer(*data);
        else
            request.respond(answer);
        client.frames(2);
    }

    /// Closes what each step shows and tries each kind of trigger, a few rounds over.
    void play() {
        for (int round = 0; round < 8; ++round) {
            protect([this] {
                if (const Ref<TutorialStep> step = tutorial().currentStep)
                    if (const Ref<UIDocument> shown = screen.document(step->rmlTemplate()))
                        callScript(shown, "close");
            });
            client.frames(2);
            protect([] { ClickSliceHandler::GetInstance().tryToTrigger("nav_items"); });
            protect([] { RmlSliceHandler::GetInstance().tryToTrigger("mail.rml"); });
            protect([] {
                ZRNotificationCenter::GetInstance().post(BuildingUtils::kBuildingUpgradeComplete,
                                                         {{"uid", "building_u_farm"}, {"level", "3"}});
            });
            protect([] { LuaSliceHandler::GetInstance().tryToTrigger({{"closing", "error_popup.rml"}}); });
            protect([] { tutorial().startContextual(); });
            // The first rounds pass a second frame by frame; the later ones let a long wait pass in one frame.
            if (round < 4)
                client.advance(1);
            else
                client.skip(20);
        }
        protect([] { Popup::CloseAll(); });
        client.frames(2);
    }

    /// Puts back what the input changed: the slice that runs ends as a closed tutorial ends, with its scripts,
    /// callbacks and overlay, and the notice of the end goes out; the fetch of the contextual slices ends; every slice
    /// the input brought leaves the trigger handlers and the highlights; the manager, with the fields that its own
    /// reset leaves (the slice and step before, the settings that the tutorial data carries), the download and the game
    /// flow, with its tutorial task, start again as before any tutorial data; and the requests, popups, log and clocks
    /// are as they were. Whether the city still shows, for the next input to play over.
    bool reset() {
        protect([] {
            if (tutorial().currentSlice)
                tutorial().abortTutorial(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED, true);
        });
        client.skip(TutorialManager::kEndedDelay + 0.1);
        // A fetch of the contextual slices that failed is tried again after a while: it is let come, and that one and
        // any still open are answered with no slices, so that the next input's fetch goes out at once.
        client.skip(TutorialDownloadManager::kRetryDelay);
        for (ScriptedRequest* request : client.server().open()) {
            if (request->name == "tutorial/get_session_data")
                request->answer({{"slices", Value::list()}});
        }
        client.advance(0);
        protect([this] {
            for (const Ref<TutorialSlice>& slice : tutorial().slices)
                TutorialManager::RemoveSliceFromHandler(slice);
            TapSliceHandler::GetInstance().clearAllHightlights();
            tutorial().resetData();
            tutorial().previousClearedSlice = nullptr;
            tutorial().previousStep = nullptr;
            _start.restore(tutorial());
            tutorial().configure({{"completed", ""}, {"isFTE", 0}, {"slices", Value::list()}});
            TutorialDownloadManager::getInstance().resetData();
            GameFlowController& flow = GameFlowController::getInstance();
            flow.resetData();
            flow.clearTutorialTask();
            flow.needShowCoppa = false;
        });
        fuzzing::settleLeftovers(client);
        platform::Clock& clock = platform::Clock::GetInstance();
        clock.useManualTime(_wallTime, clock.getSystemTime());
        if (_serverTime || clock.hasServerTime())
            clock.setServerTime(_serverTime.value_or(_wallTime));
        client.advance(0);
        return SceneManager::GetInstance().getActiveScene() == city;
    }

private:
    static TutorialManager& tutorial() { return TutorialManager::getInstance(); }

    /// What the tutorial holds outside its slice data as a client starts: its settings, the clocks of its triggers,
    /// kept as seconds from now since the system clock goes on, and whether its error popup shows, which a popup closed
    /// with the others leaves set.
    struct Start {
        TutorialGlobals globals;
        std::optional<double> periodic;
        double preventFor = 0;
        std::optional<double> idleFor;
        double sinceLastFor = 0;
        double sinceStartFor = 0;
        bool errorShown = false;

        static Start of(TutorialManager& manager) {
            const TutorialFrame& frame = manager.frame();
            const double now = platform::Clock::GetInstance().getSystemTime();
            return {.globals = manager.kTutorialGlobals,
                    .periodic = frame.periodic_update_interval,
                    .preventFor = frame.prevent_checking_until - now,
                    .idleFor = frame.idleTime ? std::optional(*frame.idleTime - now) : std::nullopt,
                    .sinceLastFor = frame.playTimeSinceLastTutorial - now,
                    .sinceStartFor = frame.playTimeSinceStart > 0 ? frame.playTimeSinceStart - now : 0,
                    .errorShown = manager.endings().showingErrorPopup};
        }

        void restore(TutorialManager& manager) const {
            TutorialFrame& frame = manager.frame();
            const double now = platform::Clock::GetInstance().getSystemTime();
            manager.kTutorialGlobals = globals;
            frame.periodic_update_interval = periodic;
            frame.prevent_checking_until = now + preventFor;
            frame.idleTime = idleFor ? std::optional(now + *idleFor) : std::nullopt;
            frame.playTimeSinceLastTutorial = now + sinceLastFor;
            frame.playTimeSinceStart = sinceStartFor != 0 ? now + sinceStartFor : 0;
            manager.endings().showingErrorPopup = errorShown;
        }
    };

    TestClient client{{.game = true}};
    Ref<SceneBase> city = make<SceneBase>("City");
    Screen screen{client};
    double _wallTime = 0;
    std::optional<double> _serverTime;
    Start _start;
};

/// Whether the input names what a step can open beyond the city and no reset closes: a tutorial battle or world.
bool opensBeyondReset(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find("battle") != std::string::npos || text.find("world") != std::string::npos;
}

/// A first-time sequence of two slices, a condition slice, a click slice and a building slice, so that fuzzing starts
/// from the shapes that the server really sends.
constexpr std::string_view kSeeds[] = {
    "\x00{\"completed\": \"0100\", \"isFTE\": 1, \"eventSlice\": 103, \"sequence_id\": 7, \"slices\": ["
    "{\"slice_id\": 101, \"slice_type\": 1, \"name\": \"first\", \"numSteps\": 2, \"is_fte\": 1, \"steps\": ["
    "{\"step_id\": 1002, \"step_num\": 2, \"rml_template\": \"FTE_box.rml\", \"popup_header\": \"t\", \"popup_text\": "
    "\"x\"}, {\"step_id\": 1001, \"step_num\": 1, \"rml_template\": \"FTE_box.rml\", \"action_name\": \"SliceScript\", "
    "\"action_params\": \"waitForBuildingClickByUID[\\\"building_u_farm\\\"]\"}]},"
    "{\"slice_id\": 103, \"slice_type\": 3, \"numSteps\": 1, \"is_fte\": 1, \"skippable\": 1, \"steps\": ["
    "{\"step_id\": 1003, \"step_num\": 1, \"rml_template\": \"FTE_box.rml\", \"highlight\": \"nav_items\"}]}]}"sv,
    "\x01{\"slices\": [{\"slice_id\": 1, \"slice_type\": 10, \"numSteps\": 1, \"trigger\": {\"lua\": \"scene == 'City' "
    "and idleTimeElapse >= 2\"}, \"steps\": [{\"step_id\": 10, \"step_num\": 1, \"rml_template\": \"FTE_box.rml\"}]},"
    "{\"slice_id\": 2, \"slice_type\": 11, \"numSteps\": 1, \"trigger\": {\"click\": \"nav_items\"}, \"highlight\": "
    "{\"RmlID\": \"offer_button\"}, \"steps\": [{\"step_id\": 20, \"step_num\": 1}]},"
    "{\"slice_id\": 3, \"slice_type\": 12, \"numSteps\": 2, \"trigger\": {\"building_level\": {\"uid\": "
    "\"building_u_farm\", \"level\": 3}}, \"steps\": [{\"step_id\": 30, \"step_num\": 1}]},"
    "{\"slice_id\": 4, \"slice_type\": 13, \"numSteps\": 1, \"trigger\": {\"rml\": \"mail.rml\"}, \"steps\": []}]}"sv,
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    fuzzing::checkLeaksAtExit(argc, argv);
    fuzzing::choosePlainly(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool spends = opensBeyondReset(rest);
    Fixture& fixture = fuzzing::kept<Fixture>();
    if (data[0] % 2 == 0)
        fixture.configure(json::decode(rest).value_or(Value(rest)));
    else
        fixture.download(rest);
    fixture.play();
    if (!fixture.reset() || spends)
        fuzzing::discardKept<Fixture>();
    return 0;
}
