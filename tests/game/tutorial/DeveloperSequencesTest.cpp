/*
 * Exercises the developer tools for tutorials through console commands, as a tester would type
 * them. One command opens the sequence list, which a scripted server answer fills, and choosing a
 * cell hands that sequence's settings to the tutorial. Another runs a registered script with the
 * words after its name as arguments. The last test lets the automatic player walk through a
 * configured slice on the client's clock.
 */
#include "framework/engine/ZRConfig.h"
#include "game/devtools/Register.h"
#include "game/devtools/testing/TestMenu.h"
#include "game/tutorial/TutorialFixture.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/devtools/DeveloperConsole.h"
#include "platform/rml/Element.h"

namespace veldrane {
namespace {

// The arrow's name and colour are derived from the id, so a test can tell from the tutorial's
// state which sequence was chosen: 21 gives arrow_21 and colour 21.
Value sequence(int id, int valid) {
    return {{"sequence_id", id},   {"valid", valid},
            {"author", "tester"},  {"description", "a sequence"},
            {"slices", "101,102"}, {"arrow", "arrow_" + std::to_string(id)},
            {"arrow_col", id},     {"arrow_glow", 1}};
}

class DeveloperToolsTest : public TutorialTest {
protected:
    DeveloperToolsTest() {
        // The setting comes before the tools are installed and started, so that it is already on
        // when they come up.
        ZRConfig::set("debug_commands"_k, true);
        DevTools::Install();
        DevTools::Start();
    }

    // Submits the line to the console directly; the frame afterwards lets pages and requests that
    // it causes appear.
    void type(const std::string& line) {
        platform::DeveloperConsole::GetInstance().submit(line);
        client.frame();
    }

    /// The ids of the list's cells, top first, and the state class of each.
    std::vector<std::pair<std::string, std::string>> cells() const {
        std::vector<std::pair<std::string, std::string>> found;
        const Ref<rml::Element> board = screen.find("board_entries");
        // Without an open list the result is empty, so a comparison fails with readable contents
        // instead of a crash.
        if (!board)
            return found;
        for (const Ref<rml::Element>& cell : board->Children()) {
            // The container may be the cell itself or lie within it, so both layouts are accepted.
            const Ref<rml::Element> container =
                cell->GetId() == "cell_container" ? cell : cell->GetElementById("cell_container");
            std::string state;
            // Classes are compared as whole names, so tutorial_entry does not match
            // tutorial_entry_current. If a cell carried several of them, the last in this order
            // would be reported.
            for (const char* name :
                 {"tutorial_entry_current", "tutorial_entry", "tutorial_entry_disabled", "tutorial_entry_invalid"})
                if (container && container->IsClassSet(name))
                    state = name;
            // A cell without a container still adds an entry with empty texts, so it shows up in
            // the comparison rather than vanishing.
            found.emplace_back(container ? container->GetElementById("id_num")->GetInnerText() : "", state);
        }
        return found;
    }
};

TEST_F(DeveloperToolsTest, TheSequenceListMarksTheCurrentOneFiltersByIdAndOpensTheSlicesOfTheChosenOne) {
    // The pages of the tools go on the navigation stack.
    SceneManager::GetInstance().initializeManagedScenes();
    // Set before the page opens, because the title names the current sequence.
    tutorial().sequence_id = 10;
    type("/td");
    ASSERT_TRUE(screen.isOpen("FTE_developer_sequences.rml"));
    EXPECT_EQ(screen.text("current_sequence_id"), "Current Sequence: 10");
    client.server()
        .next("tutorial/get_sequences_debug")
        .answer(Value::list({sequence(1, 1), sequence(2, 2), sequence(10, 1), sequence(21, 0), sequence(100, 1)}));
    client.frame();
    // The answer lists ids upwards and the page shows them downwards by number; sorted as text, 21
    // and 2 would stand above 100. A valid of 1 gives the plain state, 2 the disabled and 0 the
    // invalid one, while the current sequence has a state of its own.
    const std::vector<std::pair<std::string, std::string>> all = {{"Id: 100", "tutorial_entry"},
                                                                  {"Id: 21", "tutorial_entry_invalid"},
                                                                  {"Id: 10", "tutorial_entry_current"},
                                                                  {"Id: 2", "tutorial_entry_disabled"},
                                                                  {"Id: 1", "tutorial_entry"}};
    EXPECT_EQ(cells(), all);
    EXPECT_EQ(screen.childTexts("board_entries").size(), 5u);
    screen.shoot("tutorial_developer_sequences");

    screen.type("search_input_sequence", "1");
    client.frame();
    std::vector<std::string> ids;
    for (const auto& [id, state] : cells())
        ids.push_back(id);
    // The filter matches the digit anywhere in the id, so 21 stays and only 2 drops out.
    EXPECT_EQ(ids, (std::vector<std::string>{"Id: 100", "Id: 21", "Id: 10", "Id: 1"}));

    // The second cell is 21, whose state is invalid: it can be opened all the same.
    screen.tap(screen.find("board_entries")->Children().at(1));
    client.frame();
    EXPECT_EQ(tutorial().arrow_str, "arrow_21");
    EXPECT_EQ(tutorial().arrow_col.integer(), 21);
    EXPECT_TRUE(screen.isOpen("v_FTE_developer_slices.rml")) << "the shared page stands in for the slice list";
}

TEST_F(DeveloperToolsTest, ASequenceRunsFromTheConsoleInTheCityOutsideAnyTutorial) {
    std::vector<std::string> heard;
    // The script only notes its arguments and records one event, which shows that both reach it
    // outside a tutorial.
    TutorialScriptLoader::Register("console_lesson", [&heard](TutorialScript& script, const ScriptValues& arguments) {
        for (const Value& word : arguments)
            heard.push_back(word.text());
        script("recordEvent", "told", 1);
        return ScriptValues{};
    });
    type("/ts console_lesson north gate");
    // The first word after the command names the script, and the rest arrive as separate
    // arguments.
    EXPECT_EQ(heard, (std::vector<std::string>{"north", "gate"}));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_FALSE(tutorial().isActive());
    EXPECT_EQ(client.server().count("tutorial/completed_script_step"), 0)
        << "a sequence without a slice reports nothing";
    type("/ts no_such_lesson");
    // The log shows the name with a tutorial_ prefix, though the command is typed without it.
    EXPECT_TRUE(client.logged("Could not find script tutorial_no_such_lesson"));
}

TEST_F(DeveloperToolsTest, TheTutorialTestPlaysEachStepAsAPlayerWould) {
    // Only the first step takes a tap anywhere, so the automatic player has to use both of its
    // ways to get to the third.
    Value anywhere = tutorialStep(1001, 1);
    anywhere.set("full_screen_clickable", 1);
    tutorial().configure(
        {{"completed", ""},
         {"isFTE", 1},
         {"sequence_id", 4},
         {"slices",
          Value::list({tutorialSlice(101, 1, Value::list({anywhere, tutorialStep(1002, 2), tutorialStep(1003, 3)}),
                                     {{"is_fte", 1}})})}});
    ASSERT_TRUE(startAfterTheSceneHold());
    answerStart();
    ASSERT_EQ(tutorial().currentStep->step_id(), 1001);
    TestTutorial::StartAutoTest();
    // The player acts about every two seconds: after 2.1 it has acted once, and at 4.1 in total
    // twice. The extra tenth keeps the checks off the boundary.
    client.advance(2.1);
    EXPECT_EQ(tutorial().currentStep->step_id(), 1002) << "a tap anywhere on a step that takes one";
    client.advance(2);
    EXPECT_EQ(tutorial().currentStep->step_id(), 1003) << "the step's own advance otherwise";
    // Automatic play is switched through static calls and not held by the fixture, so the test
    // ends it itself.
    TestTutorial::StopAutoTest();
}

} // namespace
} // namespace veldrane
