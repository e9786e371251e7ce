/*
 * Drives kinds of view binding through a model and checks what reaches the element, what the model
 * reads back and which events the handlers hear. Each test puts up markup with show() or build(),
 * naming the bindings for each element id and, in some tests, starting values. Values then go in
 * through child(), and element() or screen shows the outcome on the other side. Events are
 * gathered as strings in the calls list and compared in order, so a missing, extra or misplaced
 * event fails the test.
 */
#include "ViewFixture.h"
#include "framework/ui/views/kinds/InputBindings.h"
#include "framework/ui/views/kinds/LabelBinding.h"
#include "framework/ui/views/kinds/TextBinding.h"
#include "platform/rml/Scroller.h"

namespace veldrane {
namespace {

using BindingKindsTest = ViewFixture;

TEST_F(BindingKindsTest, LabelsTranslateKeysAndNeverParsePlainText) {
    show("<p id='p'/><val id='raw'/><p id='rich' rml-set='true'/>",
         {{"p", MVC::TEXT}, {"raw", MVC::TEXT}, {"rich", MVC::TEXT}});
    // The same key goes to a p and to a val: the p shows its translation, the val shows the key
    // itself.
    child("p").setText("btn_confirm");
    child("raw").setText("btn_confirm");
    child("rich").setText("<b id='injected'>x</b>");
    EXPECT_EQ(screen.text("p"), "Confirm");
    EXPECT_EQ(screen.text("raw"), "btn_confirm");
    EXPECT_FALSE(screen.find("injected"));
    // setMarkup does create elements, unlike setText above, but its argument is still shown as
    // literal text, so the less-than sign inside it starts no tag.
    child("rich").setMarkup(markup("<val id='made'>{}</val>", "a<b"));
    EXPECT_EQ(screen.text("made"), "a<b");

    child("p").set("marquee_speed", 30);
    EXPECT_EQ(element("p").GetMarqueeSpeed(), 30);
    // An empty value takes the property off again instead of leaving the 30 in place.
    child("p").set("marquee_speed", {});
    EXPECT_FALSE(element("p").GetMarqueeSpeed());
}

TEST_F(BindingKindsTest, UnsetPropertiesAreLiftedAndSetOnesWin) {
    show("<img id='a' src='icon_back.svg' title='' class='lit_on' style='opacity: 0.5; font-size: 9px'/>",
         {{"a", MVC::IMAGE, MVC::ATTRIBUTE("title"), MVC::STATE("lit_on"), MVC::PROPERTY("opacity"),
           MVC::PROPERTY("font-size")}},
         {{"a", {{"src", "icon_close.svg"}, {"anim_loop", true}}}});
    // The starting value for src beats the one in the markup. Properties without a starting value
    // are read from the element instead.
    EXPECT_EQ(element("a").GetAttribute("src"), "icon_close.svg");
    EXPECT_EQ(element("a").GetAttribute("anim-loop"), "true");
    // An attribute that is present but empty reads as an empty string, whereas mode, which appears
    // nowhere, reads as absent. Callers can tell the two apart.
    EXPECT_EQ(child("a").get("title"), "");
    EXPECT_TRUE(child("a").get("mode").isAbsent());
    EXPECT_EQ(child("a").get("opacity"), "0.5");
    EXPECT_EQ(child("a").get("lit_on"), true);
    // Turning the state off swaps the class for its lit_off counterpart. The property is written
    // as font_size and read as font-size, so both spellings must reach the same value.
    child("a").set("lit_on", false).set("font_size", "14px");
    EXPECT_EQ(element("a").GetClassNames(), "lit_off");
    EXPECT_EQ(child("a").get("font-size"), "14px");
}

TEST_F(BindingKindsTest, StylesAndExclusiveStates) {
    show("<div id='a' class='own'/><div id='b'/>", {{"a", MVC::STYLE}, {"b", MVC::STATE({"x", "y"})}});
    // Each style replaces the one set before it, so red is gone once blue arrives. The class own
    // was on the element already, so setting it as a style must not make it removable: it survives
    // both the next style and the unbind.
    child("a").set("style", "own").set("style", "red").set("style", "blue");
    EXPECT_EQ(element("a").GetClassNames(), "own blue");
    child("b").set("x", true).set("y", true);
    EXPECT_EQ(element("b").GetClassNames(), "y");
    EXPECT_EQ(child("b").get("x"), false);
    model->unbind();
    EXPECT_EQ(element("a").GetClassNames(), "own");
}

TEST_F(BindingKindsTest, PercentPropertiesStayWithinTheirBounds) {
    show("<div id='a' style='width: 50%'/>", {{"a", MVC::PERCENT_PROPERTY("width")}});
    EXPECT_EQ(child("a").get("width"), 0.5);
    // Values are fractions of one: 1.5 is held at 1 and written as 100.00%. Below, text that is
    // not a number ends at the lower bound, here 0.25.
    EXPECT_EQ(child("a").set("width", 1.5).getImpl()->GetProperty("width"), "100.00%");
    EXPECT_EQ(child("a").set("min_percent", 0.25).set("width", "x").getImpl()->GetProperty("width"), "25.00%");
}

TEST_F(BindingKindsTest, TheFormsOfAnEdgeStayInStep) {
    show("<div style='position: absolute; left: 20px; top: 0; width: 90px; height: 90px'>"
         "<div id='a' style='position: absolute; left: 0; top: 0; width: 9px'/></div>",
         {{"a", MVC::BOUNDS}}, {{"a", {{"percent_top", 0.5}}}});
    ViewModel& box = child("a");
    // The parent is 90px high, so the starting percent_top of 0.5 reads as 45.
    EXPECT_EQ(box.get("top"), 45);
    // The form written last decides. Setting left to 30 replaces the 0.5: in a 90px parent at left
    // 20 it reads as 30 / 90 = 0.3333 and as 20 + 30 = 50 absolute. Going the other way, an
    // absolute 25 gives 25 - 20 = 5.
    box.set("percent_left", 0.5).set("left", 30);
    EXPECT_EQ(box.get("percent_left"), 0.3333);
    EXPECT_EQ(box.get("absolute_left"), 50);
    EXPECT_EQ(box.set("percent_left", 0.5).get("left"), 45);
    EXPECT_EQ(box.set("absolute_left", 25).get("left"), 5);

    // The model keeps answering while unbound. After the new bind, top is written in the percent
    // form it was given in, not as the 45 it came to.
    model->unbind();
    EXPECT_EQ(box.get("left"), 5);
    model->bind(document);
    EXPECT_EQ(element("a").GetProperty("top"), "50.00%");
}

TEST_F(BindingKindsTest, ExtentsRefreshOnlyTheirOwnFormsAndAFlatParentReadsAsWhole) {
    show("<div style='position: absolute; left: 0; top: 10px; width: 0; height: 90px'>"
         "<div id='a' style='position: absolute; left: 0; top: 30px; width: 9px; height: 20px'/></div>",
         {{"a", MVC::BOUNDS}}, {{"a", {{"width", 12}}}});
    ViewModel& box = child("a");
    EXPECT_EQ(box.get("width"), 12);
    EXPECT_EQ(box.get("percent_top"), 0.3333);
    // The parent has no width to divide by, so both horizontal percentages read as 1 rather than
    // as a division by zero.
    EXPECT_EQ(box.get("percent_left"), 1);
    EXPECT_EQ(box.get("percent_width"), 1);
    EXPECT_EQ(box.get("absolute_top"), 40);

    // 45 of the parent's 90 is 0.5. Only the forms of the height may change here; percent_top
    // stays at 30 / 90.
    box.set("height", 45);
    EXPECT_EQ(box.get("percent_height"), 0.5);
    EXPECT_EQ(box.get("percent_top"), 0.3333);
    // The parent starts at 10, so an absolute 70 becomes a top of 60, and percent_top follows to
    // 60 / 90 = 0.6667.
    box.set("absolute_top", 70);
    EXPECT_EQ(element("a").GetProperty("top"), "60");
    EXPECT_EQ(box.get("top"), 60);
    EXPECT_EQ(box.get("percent_top"), 0.6667);
}

TEST_F(BindingKindsTest, TheTextOfEachKindOfElementHasItsOwnBinding) {
    build("<textarea id='area'/><input id='text' type='text'/><input id='range' type='range'/><progress id='bar'/>"
          "<input id='secret' type='password'/><input id='bare'/><p id='p'/>",
          {});
    TextBindingFactory::Init();
    TextBindingFactory::Register<TextInputBinding>();
    const auto kindOf = [&](std::string_view id) {
        // The factory is asked directly, without binding the model, so the answer depends on the
        // element alone.
        const Ref<ViewBinding> made = TextBindingFactory::CreateBinding(*model, "text", element(id));
        if (made.as<TextInputBinding>())
            return "field";
        if (made.as<RangeInputBinding>())
            return "slider";
        if (made.as<ProgressBinding>())
            return "bar";
        return made.as<LabelBinding>() ? "label" : "?";
    };
    // An input with type password, or with no type, falls back to the label binding.
    const std::pair<const char*, const char*> cases[] = {{"area", "field"}, {"text", "field"},   {"range", "slider"},
                                                         {"bar", "bar"},    {"secret", "label"}, {"bare", "label"},
                                                         {"p", "label"}};
    // The kinds are C strings, so they are compared by content; comparing the pointers would prove
    // nothing. The id names the failing case.
    for (const auto& [id, kind] : cases)
        EXPECT_STREQ(kindOf(id), kind) << id;
}

TEST_F(BindingKindsTest, ATextFieldFiltersAndReportsWhatIsTyped) {
    show("<input id='f' type='text' keyboard-type='numberpad' maxlength='9'/>", {{"f", MVC::TEXT}});
    child("f").on<ValueChangeEvent>([&](ValueChangeEvent& event) { calls.push_back(event.new_value); });
    child("f").setText("");
    screen.type("f", "4");
    // With the number pad the x is refused and nothing is reported.
    screen.type("f", "x");
    // A filter that returns true drops the typed text. It also takes the place of the number pad's
    // own rule: 5 is now dropped, while y passes and gives 4y.
    child("f").set("filter", Value::function([](Arguments typed) { return typed[0] == "5"; }));
    screen.type("f", "5");
    screen.type("f", "y");
    EXPECT_EQ(calls, (Calls{"4", "4y"}));
    EXPECT_EQ(child("f").get("maxlength"), "9");
    child("f").setText("");
    EXPECT_EQ(screen.text("f"), "");

    int returns = 0;
    child("f").on<ValueChangeEvent>([&](ValueChangeEvent& event) { returns += event.return_key_type == "done"; });
    element("f").DispatchEvent("textinput", {{"return_key_type", "done"}});
    EXPECT_EQ(returns, 1);
}

TEST_F(BindingKindsTest, ASliderReportsItsPreviousChangeAsTheOldValue) {
    show("<input id='s' type='range' min='0' max='10'/>", {{"s", MVC::TEXT}}, {{"s", {{"text", 5}}}});
    child("s").on<ValueChangeEvent>(
        [&](ValueChangeEvent& event) { calls.push_back(*event.old_value + ">" + event.new_value); });
    // The starting 5 does not count as a change, so the first report has an empty old value and
    // reads as >7. The second carries the 7 from the first, giving 7>8.
    for (const int position : {7, 8}) {
        element("s").SetValue(position);
        element("s").DispatchEvent("change");
    }
    EXPECT_EQ(calls, (Calls{">7", "7>8"}));
    child("s").setText(5);
    EXPECT_EQ(element("s").GetValue(), "5");
}

TEST_F(BindingKindsTest, FocusReadsFalseOnceItIsLost) {
    show("<input id='a' type='text'/><input id='b' type='text'/>", {{"a", MVC::FOCUS}});
    child("a").on<FocusEvent>([&] { calls.emplace_back("focus"); }).on<BlurEvent>([&] { calls.emplace_back("blur"); });
    child("a").set("focus", true);
    EXPECT_TRUE(element("a").HasFocus());
    // The other input has no binding. Tapping it takes the focus away, and the model must then
    // read false although true was the last value set.
    screen.tap("b");
    EXPECT_EQ(child("a").get("focus"), false);
    EXPECT_EQ(calls, (Calls{"focus", "blur"}));
}

TEST_F(BindingKindsTest, BusyGivesTheSourceBackOnlyOnce) {
    show("<img id='i' src='icon_back.svg'/><div id='d'/>", {{"i", MVC::IMAGE, MVC::BUSY}, {"d", MVC::BUSY}});
    child("i").set("busy", true);
    child("d").set("busy", true);
    EXPECT_EQ(element("i").GetAttribute("src"), "loading_spinner.png");
    EXPECT_TRUE(screen.find("d/dynamic_loading_spinner"));
    child("i").set("busy", false);
    EXPECT_EQ(element("i").GetAttribute("src"), "icon_back.svg");
    // The image is no longer busy, so the source saved for the spinner must not come back at
    // unbind and overwrite this newer one. The div is still busy at that point, and the unbind has
    // to remove its spinner.
    child("i").setSrc("icon_close.svg");
    model->unbind();
    EXPECT_EQ(child("i").get("src"), "icon_close.svg");
    EXPECT_FALSE(screen.find("dynamic_loading_spinner"));
}

TEST_F(BindingKindsTest, PagesWrapAtBothEnds) {
    show("<div id='p' style='width: 100px; overflow: auto'><div style='width: 500px'/></div>",
         {{"p", MVC::HORIZONTAL_PAGE}});
    child("p").on<HorizontalPageEvent>(
        [&](HorizontalPageEvent& event) { calls.push_back(std::to_string(event.page)); });
    // 500px of content in a 100px box makes pages 0 to 4. A page beyond either end goes to the
    // opposite end and is not taken modulo five: -3 gives 4 and 7 gives 0, while a modulo would
    // give 2 for both.
    for (const int page : {-3, 7, 2}) {
        child("p").set("page", page);
        client.advance(1);
        EXPECT_EQ(child("p").get("page"), element("p").GetScroller().GetHorizontalPage());
    }
    EXPECT_EQ(calls, (Calls{"4", "0", "2"}));
}

TEST_F(BindingKindsTest, ALoopingAnimationEndsOnceAndACancelledOneNever) {
    show("<div id='a'/>", {{"a", MVC::ANIMATE}});
    child("a").on<AnimateCompleteEvent>([&](AnimateCompleteEvent& event) { calls.push_back(event.anim_id); });
    child("a").set("from", 0).set("loops", 2).set("animate", true);
    client.advance(3.5);
    EXPECT_EQ(calls, Calls{});
    // Both loops together make one completion event, and animate then reads false by itself.
    client.advance(3);
    EXPECT_EQ(child("a").get("animate"), false);
    EXPECT_EQ(child("a").get("opacity"), 1);
    // A run that is cancelled must stay silent, so the list still holds the single event of the
    // finished run after a long wait.
    child("a").set("animate", true).set("animate", false);
    client.advance(6);
    EXPECT_EQ(calls, Calls{"fade_in"});
}

TEST_F(BindingKindsTest, KeyframesCanBeReplayedAndHeld) {
    show("<style>@keyframes grow { 0% { width: 0px } 100% { width: 100px } }</style><div id='a'/>",
         {{"a", MVC::ANIMATION}}, {{"a", {{"animation_name", "grow"}, {"animation_duration", 1}, {"animate", true}}}});
    child("a").on<AnimationEndEvent>([&](AnimationEndEvent& event) { calls.push_back(event.animation_name); });
    client.advance(2);
    // animate was already set to true at the start, yet setting it again must replay the animation
    // and report a second end.
    child("a").set("animate", true);
    client.advance(2);
    EXPECT_EQ(calls, (Calls{"grow", "grow"}));
    // A quarter of the way from 0px to 100px is 25px; the frame lets the layout take up the new
    // width before it is measured.
    child("a").call("setAnimationTime", Value{{"normalized_time", 0.25}});
    client.frame();
    EXPECT_EQ(element("a").GetClientWidth(), 25);
}

TEST_F(BindingKindsTest, ParticlesTakeTheirFileAtTheStart) {
    show("<div id='a'/>", {{"a", MVC::PARTICLES}});
    client.allowLog("sparks");
    child("a")
        .set("particle_effect_filename", "sparks")
        .set("particles", true)
        .set("particle_effect_filename", "smoke");
    EXPECT_EQ(element("a").GetProperty("particle-effect-filename"), "sparks");
    model->unbind();
    EXPECT_FALSE(element("a").HasParticleEffect());
}

} // namespace
} // namespace veldrane
