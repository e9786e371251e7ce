/*
 * Runs tutorial sequences, registered by name as C++ bodies, and checks when they pause, go on,
 * end and report. Typically a test registers a body, starts a slice whose first step names it,
 * then moves the clock, taps, posts a notification or answers a request. The body has to be
 * registered before the slice starts, since starting runs it up to its first wait. Marks pushed to
 * `trail` show how far the body came, the current step id (1001 or 1002) shows whether the slice
 * moved on, and the recorded requests show which beats were reported.
 */
#include "game/tutorial/scripts/TutorialScript.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/net/NetController.h"
#include "framework/ui/views/ViewModel.h"
#include "game/tutorial/TutorialFixture.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/scripts/TutorialScriptDefinition.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane {
namespace {

/// A step that runs the named sequence with a JSON list of arguments.
Value scriptStep(int id, int number, const std::string& call) {
    Value step = tutorialStep(id, number, "FTE_box.rml", "SliceScript");
    // The call is one text, a name with an optional bracketed argument list: `lesson["north"]`
    // hands `lesson` the argument `north`, while `parent` stands alone.
    step.set("action_params", call);
    return step;
}

// Bodies registered by the tests capture `this` and write to these fields, so such a body may run
// only while its test's fixture is alive.
class TutorialScriptTest : public TutorialTest {
protected:
    TutorialScriptTest() {
        client.server().on("tutorial/completed_script_step", [this](ScriptedRequest& request) {
            // Recorded before the answer, so the beat is already in the list when anything set off
            // by the answer runs.
            beatRequests.push_back(request.params);
            request.answer();
        });
    }

    /// Starts a first-time slice of a sequence step followed by a plain one.
    void startSlice(const std::string& call) {
        tutorial().configure(
            {{"completed", ""},
             {"isFTE", 1},
             {"slices",
              Value::list({tutorialSlice(101, 4, Value::list({scriptStep(1001, 1, call), tutorialStep(1002, 2)}),
                                         {{"is_fte", 1}})})}});
        // A failed ASSERT leaves this helper only, not the test that called it, so the test's own
        // checks still run after it.
        ASSERT_TRUE(startAfterTheSceneHold());
        answerStart();
    }

    /// The beats that the sequence reported, as name and index.
    std::vector<std::pair<std::string, int>> beats() {
        std::vector<std::pair<std::string, int>> found;
        for (const Value& params : beatRequests) {
            // `script_data` is JSON text inside the parameters and needs a decoding of its own.
            // Text that cannot be decoded becomes an empty Value, so the report keeps its place in
            // the list instead of being dropped.
            const Value data = json::decode(params["script_data"_k].text()).value_or(Value());
            found.emplace_back(data["script_step_name"_k].text(), data["script_step_index"_k].integer());
        }
        return found;
    }

    // Gives 0 when there is no current step or the step has no id, which cannot be mistaken for
    // 1001 or 1002.
    static int currentStepId() { return tutorial().currentStep ? tutorial().currentStep->step_id().value_or(0) : 0; }

    std::vector<Value> beatRequests;
    // A mark placed after an operation appears only once that operation has let the body go on.
    std::vector<std::string> trail;
    // Completes the wait for the tap. Empty until that wait's start function has run, hence the
    // ASSERT before it is called.
    std::function<void()> tap;
};

TEST_F(TutorialScriptTest, ASequenceWaitsForATapATimerAndAServerAnswerAndGoesOnInOrder) {
    TutorialScriptLoader::Register("lesson", [this](TutorialScript& script, const ScriptValues& arguments) {
        trail.push_back("begun with " + arguments.at(0).text());
        // `waitFor` takes a name, the data to report with the beat and a start function. The
        // function receives the completion and returns true when the wait has begun; the body
        // stays suspended here until the completion is called.
        script("waitFor", "tap", "gate", Value::function([this](Arguments given) {
                   const Value done = given[0];
                   tap = [done] { done(); };
                   return true;
               }));
        trail.push_back("tapped");
        script("waitForSeconds", 3);
        trail.push_back("waited");
        script("waitFor", "answer", Value(), Value::function([](Arguments given) {
                   const Value done = given[0];
                   NetController::GetInstance().netRequest(
                       {.controller = "city", .action = "ping", .callback = [done](const Value&) { done(); }});
                   return true;
               }));
        trail.push_back("answered");
        return ScriptValues{Value("over")};
    });
    startSlice("lesson[\"north\"]");
    EXPECT_EQ(trail, (std::vector<std::string>{"begun with north"}));
    EXPECT_EQ(currentStepId(), 1001);

    client.advance(2);
    EXPECT_EQ(trail.size(), 1u) << "nothing moves before the tap";
    ASSERT_TRUE(tap);
    // The body goes on inside this call, so its mark can be checked without a frame in between.
    tap();
    EXPECT_EQ(trail.back(), "tapped");
    client.advance(2);
    EXPECT_EQ(trail.back(), "tapped") << "three seconds of the tutorial's clock";
    // The wait began at the tap, so the two seconds before it do not count: 2 is short of 3, and 2
    // + 1.5 = 3.5 is past it.
    client.advance(1.5);
    EXPECT_EQ(trail.back(), "waited");
    EXPECT_EQ(currentStepId(), 1001);
    client.server().next("city/ping").answer();
    client.frame();
    EXPECT_EQ(trail.back(), "answered");
    EXPECT_EQ(currentStepId(), 1002) << "the end of the sequence moves the slice on";

    // `waitForSeconds` gives two beats, one under its own name and one as a `waitFor`, which is
    // why the wait for the answer has index 4 and not 3.
    const std::vector<std::pair<std::string, int>> expected = {
        {"waitFor-tap", 1}, {"waitForSeconds", 2}, {"waitFor-WaitForSeconds", 3}, {"waitFor-answer", 4}};
    EXPECT_EQ(beats(), expected);
    const Value first = beatRequests.front();
    EXPECT_EQ(first["slice_id"_k].integer(), 101);
    EXPECT_EQ(first["step_id"_k].integer(), 1001);
    EXPECT_EQ(json::decode(first["script_data"_k].text()).value_or(Value())["script_step_data"_k].text(), "gate");
    EXPECT_EQ(TutorialScript::RunningCount(), 0u);
}

TEST_F(TutorialScriptTest, ACompletionBeforeItsOperationReturnsResumesTheSequenceOnceAndAChildAnswersItsParent) {
    TutorialScriptLoader::Register("child", [](TutorialScript&, const ScriptValues& arguments) {
        return ScriptValues{Value(arguments.at(0).integer() * 2), Value("child")};
    });
    ScriptValues fromChild;
    TutorialScriptLoader::Register("parent", [this, &fromChild](TutorialScript& script, const ScriptValues&) {
        // The completion is called while the start function is still running, before `waitFor` has
        // its return value. The body still has to go on from here in order, which the comparison
        // of the whole trail checks.
        script("waitFor", "now", Value(), Value::function([](Arguments given) {
                   given[0]();
                   return true;
               }));
        trail.push_back("after a wait done at once");
        // Returning false says that the wait could not start. No completion will come, so the body
        // goes on at once instead of hanging.
        script("waitFor", "never", Value(), Value::function([] { return false; }));
        trail.push_back("after a wait that could not start");
        // The list the child returns becomes the result of the call: 21 goes in, 21 * 2 = 42 and
        // the text `child` come back.
        fromChild = script("runScript", "child", 21);
        trail.push_back("after the child");
        return ScriptValues{};
    });
    startSlice("parent");

    EXPECT_EQ(trail, (std::vector<std::string>{"after a wait done at once", "after a wait that could not start",
                                               "after the child"}));
    ASSERT_EQ(fromChild.size(), 2u);
    EXPECT_EQ(fromChild[0].integer(), 42);
    EXPECT_EQ(fromChild[1].text(), "child");
    EXPECT_EQ(beats(), (std::vector<std::pair<std::string, int>>{{"waitFor-now", 1}}))
        << "a wait that cannot start records nothing";
    EXPECT_EQ(currentStepId(), 1002) << "a sequence that never waited advances the slice before its step returns";
}

TEST_F(TutorialScriptTest, AnEndOfTheTutorialStopsTheSequenceAndWhatItWaitsOn) {
    TutorialScriptLoader::Register("long", [this](TutorialScript& script, const ScriptValues&) {
        trail.push_back("waiting");
        script("waitForNotification", Value{{"name", "lesson.done"}});
        trail.push_back("went on");
        return ScriptValues{};
    });
    startSlice("long");
    ASSERT_EQ(TutorialScript::RunningCount(), 1u);
    // The slice holds its sequence weakly. This strong reference keeps the object alive, so that
    // it can still be asked whether it ended after the tutorial is gone.
    const Ref<TutorialScript> script = tutorial().currentSlice->scriptInst.lock();
    ASSERT_TRUE(script);

    tutorial().skipTutorial(false);
    EXPECT_TRUE(script->hasEnded());
    EXPECT_EQ(TutorialScript::RunningCount(), 0u);
    // Had the wait stayed subscribed after the skip, this post would complete it and add `went on`
    // to the trail.
    ZRNotificationCenter::GetInstance().post("lesson.done");
    client.advance(1);
    EXPECT_EQ(trail, (std::vector<std::string>{"waiting"}));
    // A wait that is cut short reports no beat.
    EXPECT_TRUE(beats().empty());
}

TEST_F(TutorialScriptTest, AKilledSequenceHearsItsCompletionAndStopsAndAForeignSliceRunsNothing) {
    TutorialScriptLoader::Register("waits", [this](TutorialScript& script, const ScriptValues&) {
        script("waitForNotification", Value{{"name", "lesson.done"}, {"skipBi", true}});
        trail.push_back("went on");
        return ScriptValues{};
    });
    startSlice("waits");
    const Ref<TutorialScript> script = tutorial().currentSlice->scriptInst.lock();
    ASSERT_TRUE(script);
    TutorialManager::SetVerbose(true);
    // Unlike a skip of the tutorial, a kill ends only the sequence: the slice stays on step 1001,
    // and the notification posted next must not carry the body past its wait.
    script->kill();
    ZRNotificationCenter::GetInstance().post("lesson.done");
    EXPECT_TRUE(trail.empty());
    EXPECT_TRUE(client.logged("TUTORIAL: killed"));
    EXPECT_EQ(currentStepId(), 1001);

    // The current slice is still 101, so a slice with id 12 does not match. `Run` returns an
    // object all the same, and that object stays unfinished.
    client.expectLog("script slice id does not match the current slice id in TutorialManager. exiting...");
    const Ref<TutorialScript> foreign =
        TutorialScript::Run(TutorialScript::Kind::Slice, {.slice = make<TutorialSlice>(Value{{"slice_id", 12}}),
                                                          .script = *TutorialScriptLoader::GetScript("waits")});
    EXPECT_FALSE(foreign->isFinished());
    EXPECT_TRUE(trail.empty());
}

TEST_F(TutorialScriptTest, AMissingSequenceOrOperationAndAFailingSequenceAreReported) {
    TutorialScriptLoader::Register("typo", [this](TutorialScript& script, const ScriptValues&) {
        script("waitForEver");
        trail.push_back("went on");
        return ScriptValues{};
    });
    TutorialScriptLoader::Register(
        "throws", [](TutorialScript&, const ScriptValues&) -> ScriptValues { throw ScriptError("no such building"); });
    // The registered `typo` is not reached through a path-like name; this lookup and the one for
    // an unregistered name both come back empty.
    EXPECT_FALSE(TutorialScriptLoader::GetScript("../tutorial_typo"));
    EXPECT_FALSE(TutorialScriptLoader::GetScript("nothere"));

    // Announced before the start, because the body runs into the unknown operation inside
    // `startSlice`.
    client.expectLog("waitForEver, which is no tutorial operation");
    startSlice("typo");
    EXPECT_TRUE(trail.empty());
    EXPECT_EQ(currentStepId(), 1001) << "the step waits for the stuck recovery";

    // Ends the slice that is stuck on the unknown operation before the next sequence runs on its
    // own, without a slice.
    tutorial().skipTutorial(true);
    client.expectLog("TutorialScript tried to resume dead coroutine with function no such building");
    const Ref<TutorialScript> failed = TutorialScript::Run(
        TutorialScript::Kind::Plain, {.script = *TutorialScriptLoader::GetScript("throws"), .no_tutorial = true});
    // Finished and ended differ: a body that throws has ended, but it never counts as finished.
    EXPECT_FALSE(failed->isFinished());
    EXPECT_TRUE(failed->hasEnded());
}

TEST_F(TutorialScriptTest, AMissingElementAbortsTheSliceAfterFiveSecondsOfSearch) {
    TutorialScriptLoader::Register("clicks", [this](TutorialScript& script, const ScriptValues&) {
        script("uiClick", Value{{"rml_id", "no_such_button"}});
        trail.push_back("went on");
        return ScriptValues{};
    });
    startSlice("clicks");
    // The search is still going at 4.5 seconds; one more second makes 5.5, past its limit of five.
    client.advance(4.5);
    EXPECT_TRUE(tutorial().isActive());
    client.advance(1);
    EXPECT_FALSE(tutorial().isActive());
    EXPECT_TRUE(trail.empty());
    EXPECT_EQ(TutorialScript::RunningCount(), 0u);
    // An aborted slice still sends `completed_slice`, with the same flags as when a popup cannot
    // open.
    EXPECT_EQ(client.server().last("tutorial/completed_slice").params["flags"].integer(), 3);
}

/// A found element is scrolled into view by its own handler where it has one, and by its page's only where it has
/// none, in a sequence's search as in the highlighter's.
TEST_F(TutorialScriptTest, AFoundElementScrollsByItsOwnHandlerBeforeItsPages) {
    const Ref<UIDocument> page =
        screen.openMarkup("<div id='own'>own</div><div id='plain'>plain</div>", {}, "scrolled_page.rml");
    std::vector<std::string> calls;
    // Makes a handler that notes whose it is and the text of its argument: `page plain` means that
    // the page's handler was called for the element `plain`.
    const auto recorder = [&calls](std::string whose) {
        return Value::function([&calls, whose](Arguments given) { calls.push_back(whose + " " + given[0].text()); });
    };
    // Both handlers are present for `own`, so the single entry `own own` also shows that the
    // page's handler was not called in addition.
    page->GetScope().set("scrollToElement"_k, recorder("page"));
    page->GetElementById("own")->setField("scrollToElement"_k, recorder("own"));

    TutorialScriptLoader::Register("clicks", [](TutorialScript& script, const ScriptValues&) {
        script("uiClick", Value{{"rml_id", "own"}});
        return ScriptValues{};
    });
    startSlice("clicks");
    client.advance(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"own own"})) << "the sequence's search";

    for (const auto& [id, expected] : {std::pair{"own", "own own"}, std::pair{"plain", "page plain"}}) {
        // Emptied for each id, so that the comparison sees the calls of this search alone.
        calls.clear();
        ASSERT_TRUE(TutorialHighlighter::SearchAllLocations(id)) << id;
        EXPECT_EQ(calls, (std::vector<std::string>{expected})) << "the highlighter's search for " << id;
    }
}

TEST_F(TutorialScriptTest, ATalkingHeadShowsItsPopupWithTheDefaultsAndATapOnItGoesOn) {
    TutorialScriptLoader::Register("talks", [this](TutorialScript& script, const ScriptValues&) {
        script("talkingHead", Value{{"popupText", "tutorial_gold_text"}});
        trail.push_back("went on");
        return ScriptValues{};
    });
    startSlice("talks");
    // The popup is already open when `startSlice` returns, because the body reaches `talkingHead`
    // during the start.
    const Ref<ViewModel> popup = TutorialScriptDefinition::CurrentPopup();
    ASSERT_TRUE(popup && popup->getImpl());
    EXPECT_EQ(popup->getImpl()->GetOwnerDocument()->GetSourceURL(), "v_tutorial_popup_top_left.rml");
    EXPECT_TRUE(trail.empty());
    popup->getImpl()->Click();
    client.frame();
    EXPECT_EQ(trail, (std::vector<std::string>{"went on"}));
    ASSERT_EQ(beats(), (std::vector<std::pair<std::string, int>>{{"talkingHead", 1}}));
    // The beat carries the completed popup info, not just what the body passed: `rmlTemplate` is
    // reported although only `popupText` was given. The data is a nested object here, where the
    // wait for the tap reported a plain text.
    const Value data = json::decode(beatRequests.front()["script_data"_k].text()).value_or(Value());
    EXPECT_EQ(data["script_step_data"_k]["popupText"_k].text(), "tutorial_gold_text");
    EXPECT_EQ(data["script_step_data"_k]["rmlTemplate"_k].text(), "v_tutorial_popup_top_left.rml");
    EXPECT_EQ(currentStepId(), 1002);
}

TEST_F(TutorialScriptTest, APopupThatCannotOpenAbortsTheSliceAndReleasesTheSequence) {
    TutorialScriptLoader::Register("talks", [this](TutorialScript& script, const ScriptValues&) {
        script("talkingHead", Value{{"popupText", "tutorial_gold_text"}, {"rmlTemplate", "v_no_such_popup.rml"}});
        trail.push_back("went on");
        return ScriptValues{};
    });
    client.allowLog("v_no_such_popup");
    client.allowLog("v_tutorial_popup");
    startSlice("talks");
    // The abort happens during the start, with no advance of the clock, unlike the search for a
    // missing element.
    EXPECT_FALSE(tutorial().isActive());
    EXPECT_TRUE(trail.empty());
    // A popup that never opened cannot be tapped, so its wait would never complete; the abort has
    // to release the sequence itself.
    EXPECT_EQ(TutorialScript::RunningCount(), 0u);
    EXPECT_EQ(client.server().last("tutorial/completed_slice").params["flags"].integer(), 3);
}

TEST(TutorialScriptDefinition, APopupInfoTakesItsDefaultsKeyByKey) {
    TestClient client;
    const Value none = TutorialScriptDefinition::CompletePopupInfo(Value());
    EXPECT_EQ(none["rmlTemplate"_k].text(), "v_tutorial_popup_top_left.rml");
    EXPECT_EQ(none["popupText"_k].text(), "Default Text");
    EXPECT_EQ(none["popupHeader"_k].text(), TutorialScriptDefinition::kDefaultHeader);
    EXPECT_EQ(none["step_id"_k].integer(), 1);
    // `arrowPos` has no default, so it stays absent unless the caller gives it.
    EXPECT_TRUE(none["arrowPos"_k].isAbsent());
    // Each key is decided separately: `popupText` and `arrowPos` keep the given values, while
    // `popupPos` falls back to `0,0`.
    const Value some = TutorialScriptDefinition::CompletePopupInfo(
        {{"popupText", "tutorial_gold_text"}, {"popupPos", false}, {"arrowPos", "top,5"}});
    EXPECT_EQ(some["popupText"_k].text(), "tutorial_gold_text");
    EXPECT_EQ(some["popupPos"_k].text(), "0,0") << "false takes the default";
    EXPECT_EQ(some["arrowPos"_k].text(), "top,5");
    // An argument that is a text and not a table has no keys to offer, so the defaults apply.
    EXPECT_EQ(TutorialScriptDefinition::CompletePopupInfo(Value("text"))["popupDimm"_k].text(), "0,0");
}

} // namespace
} // namespace veldrane
