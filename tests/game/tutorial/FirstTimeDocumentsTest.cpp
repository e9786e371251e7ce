/*
 * Opens the first-time tutorial's documents and checks what each shows for its step's fields and
 * action. Most tests start a slice through the fixture, which numbers the steps, configures the
 * tutorial and answers its start; closing a document then leads to the next step. The advisor
 * tests open their documents directly with parameters, since no running step is needed. Expected
 * log errors are announced before the start, because the first document may already log them.
 */
#include "framework/engine/ZRConfig.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/tutorial/TutorialFixture.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/rml/Element.h"

#include <set>

namespace veldrane {
namespace {

class FirstTimeDocumentsTest : public TutorialTest {
protected:
    /// Starts a first-time slice of these steps, each a document with its action, its parameters and more fields.
    void start(std::vector<Value> steps) {
        Value list = Value::list();
        int number = 0;
        // The list is taken by value, so filling in the common fields leaves the caller's data
        // alone. Step ids run from 11, which keeps them apart from step 21 of the second slice.
        for (Value& step : steps) {
            ++number;
            step.set("step_id", 10 + number);
            step.set("step_num", number);
            step.set("popup_header", "tutorial_welcome_title");
            step.set("popup_text", "tutorial_welcome_text");
            list.push(step);
        }
        // The second slice is the one that eventSlice names, and it holds a single step of its
        // own.
        tutorial().configure(
            {{"completed", ""},
             {"isFTE", 1},
             {"eventSlice", 2},
             {"slices", Value::list({tutorialSlice(1, 1, list, {{"is_fte", 1}}),
                                     tutorialSlice(2, 2, Value::list({tutorialStep(21, 1)}), {{"is_fte", 1}})})}});
        client.advance(2.5);
        // The start is held back by the scene, and the server's answer is needed before the first
        // document can be checked.
        ASSERT_TRUE(startAfterTheSceneHold());
        answerStart();
    }

    /// Continues the open document as its continue control does.
    void next(const char* document) {
        callScript(screen.document(document), "close");
        client.frame();
    }

    // Gives 0 both when no step runs and when the step has no id; the steps here start at 11, so 0
    // cannot be mistaken for one of them.
    static int currentStepId() { return tutorial().currentStep ? tutorial().currentStep->step_id().value_or(0) : 0; }
};

TEST_F(FirstTimeDocumentsTest, TheBackgroundTakesTheStepsDarknessUnlessTheStepGivesSomething) {
    // Both steps ask for the same darkness and use the same document, so the action is the only
    // thing that can make their backgrounds differ.
    start({{{"rml_template", "FTE_click_to_continue.rml"}, {"overlay_amount", 128}},
           {{"rml_template", "FTE_click_to_continue.rml"},
            {"overlay_amount", 128},
            {"action_name", "prepopulateGold"},
            {"action_params", "50"}}});
    ASSERT_TRUE(screen.isOpen("FTE_click_to_continue.rml"));
    // The amount is a share of 255: 128 / 255 = 0.501961.
    EXPECT_EQ(screen.find("bg")->GetProperty("opacity"), "0.501961");
    next("FTE_click_to_continue.rml");
    ASSERT_EQ(currentStepId(), 12);
    // The step that gives gold leaves the background clear although its amount is 128 too.
    EXPECT_EQ(screen.find("bg")->GetProperty("opacity"), "0");
}

TEST_F(FirstTimeDocumentsTest, ListsShowWhatTheSheetsKnowAndNameWhatTheyDoNot) {
    // One message is expected for each unknown name. The empty third list has none announced, in
    // keeping with its having nothing to report.
    client.expectLog("ERROR: Cannot find resource for cur_gems");
    client.expectLog("ERROR: Cannot find item for 1,2");
    start({{{"rml_template", "FTE_resources.rml"},
            {"action_name", "prepopulateResources"},
            {"action_params", "cur_wood|500,cur_stone|200,cur_gems|5"}},
           // Five entries at most: the sixth id stays with the fifth, and the two find nothing together.
           {{"rml_template", "FTE_crafting.rml"},
            {"action_name", "prepopulateItems"},
            {"action_params", "1,201,2,202,1,2"}},
           // No list is an empty list, with nothing to complain of.
           {{"rml_template", "FTE_crafting.rml"}, {"action_name", "prepopulateItems"}}});
    ASSERT_TRUE(screen.isOpen("FTE_resources.rml"));
    // The unknown cur_gems is left out and the two known resources keep their order, so no empty
    // cell appears.
    EXPECT_EQ(screen.childTexts("resources"), (std::vector<std::string>{"500", "200"}));
    next("FTE_resources.rml");
    ASSERT_EQ(currentStepId(), 12);
    // The text splits into 1, 201, 2, 202 and the remainder "1,2". The first four are found and
    // the fifth is not, which leaves four children.
    EXPECT_EQ(screen.find("materials")->GetNumChildren(), 4);
    next("FTE_crafting.rml");
    ASSERT_EQ(currentStepId(), 13);
    // The same document was filled for the previous step, so zero children also shows that nothing
    // is carried over.
    EXPECT_EQ(screen.find("materials")->GetNumChildren(), 0);
}

TEST_F(FirstTimeDocumentsTest, TheNewRealmPopupNamesTheStrongholdAndTheHomeProvince) {
    start({{{"rml_template", "FTE_newrealm_popup.rml"}}});
    ASSERT_TRUE(screen.isOpen("FTE_newrealm_popup.rml"));
    const std::string text = screen.text("tutorial_new_realm_description_1");
    EXPECT_TRUE(text.starts_with("Your Stronghold stands in ")) << text;
    // A brace left in the text would mean that a placeholder, such as the province's name, was not
    // filled in.
    EXPECT_EQ(text.find("{"), std::string::npos) << text;
}

/// The advisor's error box shows the error's technical detail only outside the live environment and only to a
/// developer who has switched the tutorial's diagnostics on; a player of any other build reads the advisor's words
/// alone. It closes without advancing the tutorial.
TEST_F(FirstTimeDocumentsTest, TheAdvisorInErrorModeShowsTheDetailOnlyToADeveloperAndClosesWithoutAdvancing) {
    const std::string words = "Veldrane is yours to build. I will show you the first steps.";
    // Covers each pairing of the two switches; only a non-live environment together with verbose
    // shows the detail.
    const struct {
        const char* environment;
        bool verbose;
        bool detailShown;
    } cases[] = {
        {"live", false, false},
        {"live", true, false},
        {"dev", false, false},
        {"dev", true, true},
    };
    for (const auto& each : cases) {
        // Names the case in every failure inside the loop, as the assertions are the same for each
        // round.
        SCOPED_TRACE(testing::Message() << each.environment << (each.verbose ? ", verbose" : ""));
        ZRConfig::set("environment"_k, each.environment);
        TutorialManager::SetVerbose(each.verbose);
        // The callback refers to this local, so the document has to be closed within the same
        // round, as it is below.
        bool closed = false;
        const Ref<UIDocument> advisor = screen.open(
            "FTE_ilvara_show.rml", {{"popupHeader", "tutorial_welcome_title"},
                                    {"popupText", "tutorial_welcome_text"},
                                    {"isError", true},
                                    {"errorMessage", " element not found"},
                                    {"closeCallback", Value::function([&closed](Arguments) { closed = true; })}});
        ASSERT_TRUE(advisor);
        // The detail brings its own leading space, so it is joined to the advisor's words as it
        // stands.
        EXPECT_EQ(screen.text("info"), each.detailShown ? words + " element not found" : words);
        EXPECT_EQ(screen.text("title_banner_txt"), "Welcome, my liege");
        EXPECT_FALSE(screen.isVisible("header")) << "the title shows once, in the banner";
        callScript(advisor, "close");
        client.frame();
        EXPECT_TRUE(closed);
        EXPECT_FALSE(screen.isOpen("FTE_ilvara_show.rml"));
    }
    // The verbose switch is static and the last case leaves it on, so it is put back for the tests
    // that follow.
    TutorialManager::SetVerbose(false);
}

TEST_F(FirstTimeDocumentsTest, EachAdvisorShowsHerOwnFaceOnceUnderHerName) {
    const struct {
        const char* document;
        const char* speaker;
        const char* name;
        const char* portrait;
        const char* other;
    } advisors[] = {
        {"FTE_ilvara_show.rml", "tutorial_advisor_ilvara", "Ilvara", "character_l", "character_r"},
        {"FTE_mereth_show.rml", "tutorial_advisor_mereth", "Mereth the steward", "character_r", "character_l"},
    };
    // A set drops duplicates, so if both advisors showed the same picture only one entry would
    // remain and the final comparison would fail.
    std::set<std::string> faces;
    for (const auto& advisor : advisors) {
        SCOPED_TRACE(advisor.document);
        // The speaker's key goes in as the header, and the banner shows the name that it
        // translates to.
        const Ref<UIDocument> box = screen.open(
            advisor.document, {{"popupHeader", advisor.speaker}, {"popupText", "tutorial_beyond_walls_text"}});
        ASSERT_TRUE(box);
        EXPECT_EQ(screen.text("title_banner_txt"), advisor.name);
        EXPECT_TRUE(screen.isVisible(advisor.portrait));
        EXPECT_FALSE(screen.isVisible(advisor.other)) << "the box shows its speaker twice";
        faces.insert(screen.find(advisor.portrait)->GetAttribute("src"));
        // Each box is closed before the next opens, because both use the same element ids and the
        // lookups go by id.
        callScript(box, "close");
        client.frame();
    }
    EXPECT_EQ(faces, (std::set<std::string>{"advisor_ilvara.png", "advisor_mereth.png"}));
}

TEST_F(FirstTimeDocumentsTest, DocumentsTheSampleLacksBorrowTheirKinsMarkupAndKeepTheirOwnContinue) {
    // Two steps with related documents: the header proves that the first has markup to show, and
    // step 12 proves that its continue control still advances the tutorial.
    start({{{"rml_template", "FTE_box_light.rml"}}, {{"rml_template", "FTE_box.rml"}}});
    ASSERT_TRUE(screen.isOpen("FTE_box_light.rml"));
    EXPECT_EQ(screen.text("header"), "Welcome, my liege");
    next("FTE_box_light.rml");
    EXPECT_EQ(currentStepId(), 12);

    // The conversation add-on that an advisor's markup names points its hand at the arrow.
    client.writeContent("FTE_mereth_show.rml",
                        "<rml><head><script src='FTE_conversation_arrow'/></head><body><div id='FTE_Welcome_arrow' "
                        "style='width: 40px; height: 20px;'/></body></rml>");
    screen.open("FTE_mereth_show.rml");
    ASSERT_TRUE(screen.find("__hand_pointer"));
    // Being a child of the arrow ties the hand to it, wherever the layout puts the arrow.
    EXPECT_EQ(screen.find("__hand_pointer")->GetParentNode(), screen.find("FTE_Welcome_arrow"));
}

} // namespace
} // namespace veldrane
