/*
 * Edits bound inputs from both sides and compares the text on show with the value in the
 * observable table `t`. A test calls the fixture's show() to bind its markup, then types, taps or
 * presses keys, or sets `t` directly, and reads the other side.
 */
#include "base/Numbers.h"
#include "framework/ui/documents/BoundScreen.h"
#include "platform/input/Input.h"
#include "platform/input/SoftKeyboard.h"

namespace veldrane {
namespace {

using BindInputTest = BoundScreen;

TEST_F(BindInputTest, TextGoesBothWays) {
    t->set("name", "Al");
    show("<input id='field' type='text' qd-model='t.name'/><div id='echo' qd-bind='t.name'/>");
    screen.type("field", "ma");
    EXPECT_EQ(screen.text("echo"), "Alma");
    t->set("name", "Bo");
    EXPECT_EQ(screen.text("field"), "Bo");
}

TEST_F(BindInputTest, ANumberRefusesLettersAndIsFormattedWhileNotEdited) {
    t->set("n", 1200);
    show("<input id='field' type='text' qd-model='t.n' qd-format='commas'/>",
         {{"commas", scriptFunction([](double number) { return comma_format(number); })}});
    EXPECT_EQ(screen.text("field"), "1,200");
    screen.tap("field");
    EXPECT_EQ(screen.text("field"), "1200");

    // The rows run in order on one field. A bad text is refused as a whole: "12a" leaves 1200, not
    // 12. "007" stores 7, and "2.5" stores 2.5 while the field shows "2". The last row leaves the
    // 1250 that the blur below formats.
    const std::tuple<const char*, double, const char*> edits[] = {
        {"12a", 1200, "1200"}, {"0x10", 1200, "1200"}, {"00", 1200, "1200"},   {"007", 7, "7"},
        {"2.5", 2.5, "2"},     {"0", 0, "0"},          {"1250", 1250, "1250"},
    };
    input::Input& keys = input::Input::GetInstance();
    for (const auto& [typed, stored, shown] : edits) {
        // Without the selection, typing would add to the old text, as "ma" does to "Al" above.
        keys.pressKey(input::Key::SelectAll);
        screen.type("field", typed);
        EXPECT_EQ(t->get("n"), Value(stored)) << typed;
        EXPECT_EQ(screen.text("field"), shown) << typed;
    }
    screen.find("field")->Blur();
    EXPECT_EQ(screen.text("field"), "1,250");

    screen.tap("field");
    // An emptied field stores 0 but stays empty instead of showing "0".
    keys.pressKey(input::Key::SelectAll);
    keys.pressKey(input::Key::Backspace);
    EXPECT_EQ(t->get("n"), Value(0));
    EXPECT_EQ(screen.text("field"), "");
}

TEST_F(BindInputTest, TheEditingStateGoesBothWaysAndLiftsTheDocument) {
    input::SoftKeyboard::GetInstance().setHeight(200);
    t->set("text", "");
    show("<div style='height: 400px'/><input id='field' type='text' qd-model='t.text' qd-edit='t.editing'/>");
    const Ref<rml::Element> field = screen.find("field");

    t->set("editing", true);
    EXPECT_TRUE(field->HasFocus());
    // The field lies below a block of 400 pixels, so a keyboard of 200 would cover it; its bottom
    // edge has to rise to 568 - 200 - 10 = 358.
    EXPECT_EQ(field->GetAbsoluteTop() + field->GetOffsetHeight(), 568 - 200 - 10);
    t->set("editing", false);
    EXPECT_EQ(document->GetAbsoluteTop(), 0);

    screen.tap("field");
    EXPECT_EQ(t->get("editing"), Value(true));
    // Unbinding during an edit has to write false and lower the document again, or the model would
    // go on reporting an edit.
    binding->unbind(field);
    EXPECT_EQ(t->get("editing"), Value(false));
    EXPECT_EQ(document->GetAbsoluteTop(), 0);
}

TEST_F(BindInputTest, ASliderWritesNumbers) {
    t->set("n", 2);
    show("<input id='slider' type='range' min='0' max='10' qd-model='t.n'/>");
    EXPECT_EQ(screen.text("slider"), "2");
    screen.tap("slider");
    EXPECT_EQ(t->get("n"), Value(5));
}

TEST_F(BindInputTest, RefusesWhatItCannotWriteBack) {
    // Three inputs give four messages, as "t..n" is reported twice. The bare name is refused
    // because there is no container to write into.
    for (const char* line :
         {"Require valid lvalue to update input value back to model. attr: bare",
          "Unsupported binding for input_type checkbox", "Unable to create update data function with statement t..n",
          "Unable to create update data function with attribute t..n"})
        client.expectLog(line);
    show(R"(<input id="bare" type="text" value="kept" qd-model="bare"/><input type="checkbox" qd-model="t.n"/>
            <input type="text" qd-model="t..n"/>)");
    EXPECT_EQ(screen.text("bare"), "kept");
}

} // namespace
} // namespace veldrane
