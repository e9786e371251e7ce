/*
 * Plays touches, keys and time against small documents and checks which events fire and where
 * elements end up. Input reaches the fixture's context, which finds the element and sends the
 * event through the tree; handlers note what they hear in the shared `events` list, in order.
 * Layout, scrolling and animation move on with the client's frames, so a test advances the clock
 * before it reads a result that takes time. Geometry follows from a screen 320 wide.
 */
#include "DocumentFixture.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/ElementState.h"
#include "platform/rml/Scroller.h"

namespace veldrane::rml {
namespace {

using input::Key;
using testing::ElementsAre;
using testing::IsEmpty;
using InteractionTest = DocumentFixture;

TEST_F(InteractionTest, EventsCaptureBubbleAndStop) {
    load("<div id='p'><div id='c' style='height:50px'/></div>");
    const auto note = [&](std::string text) { return [this, text](Event&) { events.push_back(text); }; };
    Connections listeners;
    // Capturing listeners run from the outside in before the target's own, and bubbling follows,
    // so the click is heard by the context, then "p", then "c", then "p" again.
    listeners += context->AddEventListener("click", note("context"), Phase::Capture);
    listeners += byId("p")->AddEventListener("click", note("capture"), Phase::Capture);
    watch(byId("c"), {"mousedown", "mouseup", "click"});
    watch(byId("p"), {"click"});
    touch.tap({10, 20});
    EXPECT_THAT(takeEvents(), ElementsAre("c:mousedown", "c:mouseup", "context", "capture", "c:click", "p:click"));

    listeners.clear();
    // Bound without append, this replaces the click handler that `watch` had added. Its exception
    // is logged and the handler after it still runs.
    byId("c")->BindEvent("click", [](Event&) { throw std::runtime_error("broken handler"); });
    byId("c")->BindEvent(
        "click",
        [&](Event& event) {
            // Click() has no finger, so it reports the middle of the element: 25 for a height of
            // 50.
            events.push_back(event.GetParameter("mouse_y").text());
            event.StopPropagation();
        },
        BindMode::Append);
    client.expectLog("broken handler");
    byId("c")->Click();
    EXPECT_THAT(events, ElementsAre("25"));

    // The same handler bound again, even in append mode, is one listener; a copy of it is the same handler.
    int heard = 0;
    const EventHandler count = [&](Event&) { ++heard; };
    byId("p")->BindEvent("click", count);
    const EventBinding again = byId("p")->BindEvent("click", EventHandler(count), BindMode::Append);
    byId("p")->BindEvent("click", [&](Event&) { heard += 10; }, BindMode::Append);
    byId("p")->Click();
    // One call of `count` plus 10 from the other handler. Once `again` is unbound, a click adds
    // only the 10, which makes 21.
    EXPECT_EQ(heard, 11);
    byId("p")->UnbindEvent("click", again);
    byId("p")->Click();
    EXPECT_EQ(heard, 21);
}

TEST_F(InteractionTest, DecidesWhoGetsATap) {
    load("<div id='off' class='ignore-clicks'><div/></div><div id='pass' passthrough-clicks='true'><div/></div>"
         "<div id='under'/><div id='over' passthrough-clicks='1' style='position:absolute;top:100px;width:100%'/>",
         "div{height:50px}", "id='body' passthrough-document='true'");
    for (const Ref<Element>& element : {byId("off"), byId("pass"), byId("under"), byId("over"), Ref<Element>(document)})
        watch(element, {"click"});
    // The flag is written by the fixture's receiver during the tap, so it must be read afterwards.
    // It tells whether the context kept the tap from the layers below.
    const auto tap = [&](double y) {
        touch.tap({10, y});
        return std::pair(taken, takeEvents());
    };
    using Outcome = std::pair<bool, std::vector<std::string>>;
    // An element with ignore-clicks swallows the tap without any click, not even on the body.
    EXPECT_EQ(tap(25), Outcome(true, {}));
    // The passing element hears the click and lets it through to a document that passes it on too,
    // so the tap isn't taken.
    EXPECT_EQ(tap(75), Outcome(false, {"pass:click", "body:click"}));
    // Both elements cover 100 to 150. The upper one hears the click and passes it to "under",
    // which takes it like any ordinary element.
    EXPECT_EQ(tap(125), Outcome(true, {"over:click", "under:click", "body:click"}));
    EXPECT_EQ(tap(400), Outcome(false, {}));

    document->SetProperty("z-index", 5);
    const Ref<Document> modal = load("", "body{height:10px}");
    modal->Show(FocusStyle::Modal);
    // The modal document is only 10 high and the other one has z-index 5, yet a tap far outside
    // the modal is still blocked. Hiding it opens the way again.
    EXPECT_EQ(tap(125), Outcome(true, {}));
    modal->Hide();
    EXPECT_EQ(tap(400), Outcome(false, {}));
}

// A persistent bar that moves to the next scene's context must not keep the hover of the one that it left.
TEST_F(InteractionTest, AContextThatLosesInputLeavesWhatItHovered) {
    load("<div id='tab' style='height:50px'/>", "", "persistent='true'");
    watch(byId("tab"), {"mouseover", "mouseout"});
    touch.hover({10, 20});
    EXPECT_TRUE(byId("tab")->state().style.pseudoClasses & kHover);

    const Ref<Context> next = make<Context>();
    // The document moves away while the pointer rests on the tab. No further cursor event would
    // tell the tab that it was left, so the move itself has to end the hover.
    next->AdoptPersistentDocuments(*context);
    EXPECT_FALSE(byId("tab")->state().style.pseudoClasses & kHover);
    EXPECT_THAT(takeEvents(), ElementsAre("tab:mouseover", "tab:mouseout"));
    // Hands the document back, so that it belongs to the fixture's context again when `next` goes
    // away.
    context->AdoptPersistentDocuments(*next);
}

TEST_F(InteractionTest, HitsFollowStackingClipsAndTransforms) {
    load("<div id='high' style='z-index:2'/><div id='low' style='z-index:1'/>"
         "<div style='top:100px;overflow:hidden'><div id='cut' style='width:200px'/></div>"
         "<div id='moved' style='transform:translate(200px,200px) scale(2)'/>",
         "div{position:absolute;width:50px;height:50px}");
    EXPECT_EQ(context->GetElementAtPoint({10, 10}), byId("high"));
    EXPECT_EQ(context->GetElementAtPoint({10, 110}), byId("cut"));
    // The element is 200 wide, but its parent clips it at 50, so x = 90 hits the document behind.
    EXPECT_EQ(context->GetElementAtPoint({90, 110}), document);
    EXPECT_EQ(context->GetElementAtPoint({180, 180}), byId("moved"));
    // Scaling is about the center: 25 + 200 = 225, with 50 to each side after doubling, which
    // gives 175 to 275. The point at 180 lies far outside the untransformed box.
    EXPECT_EQ(byId("moved")->GetRenderedBounds(), RectF(175, 175, 100, 100));
}

TEST_F(InteractionTest, DragsAndLongPresses) {
    load("<div id='a'/><div id='b'/>", "div{height:50px}");
    watch(byId("a"), {"dragstart", "drag", "dragend", "click", "longpress"});
    watch(byId("b"), {"dragover", "dragout", "dragdrop", "click"});
    touch.drag({10, 10}, {10, 70}, 1);
    EXPECT_THAT(takeEvents(),
                ElementsAre("a:dragstart", "a:drag", "b:dragover", "b:dragdrop", "b:dragout", "a:dragend"));
    for (const double y : {10, 70}) {
        touch.touchDown({10, y});
        client.advance(1);
        touch.touchUp({10, y});
    }
    // The long press on "a" takes the place of its click. Nothing listens for one on "b", so there
    // the same slow touch is still a click.
    EXPECT_THAT(events, ElementsAre("a:longpress", "b:click"));
}

TEST_F(InteractionTest, AHandlerMayRemoveItsElementOrCloseItsDocument) {
    for (const char* type : {"mouseover", "mousedown", "focus", "textinput", "dragstart", "drag", "mouseup", "click"}) {
        for (const bool closes : {false, true}) {
            load("<input id='a' style='display:block;height:50px'/>");
            bool ran = false;
            byId("a")->BindEvent(type, [&](Event& event) {
                // Acts on the first event alone, as some of these types come several times.
                if (std::exchange(ran, true))
                    return;
                // The fixture's reference is cleared before the document closes, so nothing here
                // keeps it alive.
                closes ? std::exchange(document, nullptr)->Close() : void(event.GetTargetElement()->RemoveFromParent());
            });
            // Tap, text and drag together produce every type in the list. Whatever comes after the
            // handler has run meets an element or document that is already gone.
            touch.tap({10, 10});
            touch.typeText("x");
            touch.drag({10, 10}, {10, 200});
            client.frame();
            EXPECT_TRUE(ran) << type;
            EXPECT_FALSE(context->GetFocusElement()) << type;
            EXPECT_FALSE(input::SoftKeyboard::GetInstance().isActive()) << type;
            // The handler refers to this round's `ran`, so the document has to go before the round
            // ends.
            context->UnloadAllDocuments();
        }
    }
}

TEST_F(InteractionTest, AListScrollsWithInertiaAndAnnouncesItsEnds) {
    load("<tableview id='t'><div id='cell' style='position:absolute;top:150px;width:100%;height:50px'/></tableview>",
         "#t{height:200px;pull-refresh-height:20px;lift-refresh-height:20px;scroll-bottom-threshold:50px}");
    const Ref<Element> table = byId("t");
    table->SetScrollHeight(2000);
    watch(table, {"pullrefreshenable", "liftrefreshenable", "bottomthreshold", "click"});

    // Moves 60 in three steps and lets go without a pause, so the finger still has speed when it
    // lifts.
    const auto flick = [&] {
        touch.touchDown({10, 190});
        for (const double y : {170, 150, 130}) {
            client.frame();
            touch.touchMove({10, y});
        }
        touch.touchUp({10, 130});
    };
    Scroller::SetInertiaEnabled(false);
    flick();
    client.advance(1);
    // Without inertia the list stays exactly where the finger left it.
    EXPECT_EQ(table->GetScrollTop(), 60);
    table->SetScrollTop(0);
    Scroller::SetInertiaEnabled(true);
    flick();
    // The cell moves with the content: 150 - 60 = 90.
    EXPECT_EQ(byId("cell")->GetAbsoluteTop(), 90);
    client.advance(3);
    EXPECT_GT(table->GetScrollTop(), 200);
    EXPECT_FALSE(table->GetScroller().IsScrolling());

    table->SetScrollTop(0);
    touch.drag({10, 10}, {10, 190});
    client.advance(1);
    // Pulled past its start, the list announces the refresh and springs back.
    EXPECT_EQ(table->GetScrollTop(), 0);
    table->SetScrollTop(9999);
    client.frame();
    touch.drag({10, 190}, {10, 10});
    client.advance(1);
    // The farthest position is the content less the view, 2000 - 200. The value of 9999 is cut to
    // that, and the drag beyond it springs back.
    EXPECT_EQ(table->GetScrollTop(), 1800);
    EXPECT_THAT(takeEvents(), ElementsAre("t:pullrefreshenable", "t:bottomthreshold", "t:liftrefreshenable"));

    byId("cell")->ScrollIntoView();
    // Brings the top of the cell, at 150, to the top of the view.
    EXPECT_EQ(table->GetScrollTop(), 150);
    touch.scroll({10, 10}, {0, 1});
    // One notch of the wheel moves the list by 40.
    EXPECT_EQ(table->GetScrollTop(), 110);
    // Watched only now, because the event comes with each frame and would have filled the list
    // above.
    watch(table, {"update"});
    client.frames(2);
    EXPECT_THAT(events, ElementsAre("t:update", "t:update"));
}

TEST_F(InteractionTest, PagesSnapInsideAVerticalScroller) {
    load("<div id='v'><div id='h'><div/></div><div style='height:900px'/></div>",
         "#v{height:300px;overflow-y:auto} #h{scroll-mode:horizontal;scroll-paging:horizontal} #h "
         "div{width:300%;height:99px}");
    byId("h")->BindEvent("horizontalpage", [&](Event& event) { events.push_back(event.GetParameter("page").text()); });
    // Content of 300% in a view 320 wide makes three pages.
    EXPECT_EQ(byId("h")->GetScroller().GetHorizontalPageCount(), 3);
    // A drag of 50 is too short to turn the page and snaps back without an event; the one of 200
    // below turns to page 1, at 320.
    touch.drag({300, 50}, {250, 50});
    client.advance(1);
    touch.drag({300, 50}, {100, 50});
    client.advance(1);
    // Begins on the pager but runs vertically, so the outer scroller takes it and the page stays.
    touch.drag({300, 90}, {300, 40});
    EXPECT_EQ(byId("h")->GetScrollLeft(), 320);
    EXPECT_EQ(byId("v")->GetScrollTop(), 50);
    EXPECT_THAT(events, ElementsAre("1"));
}

TEST_F(InteractionTest, EditsTextWithVetoAndLimit) {
    load("<input id='i' type='text' maxlength='4'/><textarea id='t'>a</textarea>", "input,textarea{display:block}");
    const Ref<Element> field = byId("i");
    field->BindEvent("textinput", [](Event& event) {
        // Stopping the event vetoes the text before it is inserted.
        if (event.GetParameter("data").view() == "!")
            event.StopPropagation();
    });
    touch.tap({5, 5});
    EXPECT_TRUE(input::SoftKeyboard::GetInstance().isActive());
    for (const char* text : {"aé", "!", "cdef"})
        touch.typeText(text);
    // The limit counts characters, not bytes: "aé" leaves room for two, so "cdef" is cut to "cd".
    EXPECT_EQ(field->GetValue(), "aécd");

    watch(field, {"textinput-didchange", "textinput-willfinish-editing", "textinput-didfinish-editing"});
    // Two steps left put the caret behind "é", so Backspace leaves "acd", which is then copied.
    // Enter ends the editing of a single-line field, and neither moving nor copying counts as a
    // change.
    for (const Key key : {Key::Left, Key::Left, Key::Backspace, Key::SelectAll, Key::Copy, Key::Enter})
        touch.pressKey(key);
    EXPECT_THAT(events, ElementsAre("i:textinput-didchange", "i:textinput-willfinish-editing",
                                    "i:textinput-didfinish-editing"));
    EXPECT_FALSE(input::SoftKeyboard::GetInstance().isActive());

    byId("t")->Focus();
    touch.pressKey(Key::Enter);
    touch.pressKey(Key::Paste);
    touch.pressKey(Key::Up);
    touch.typeText("b");
    // Enter and Paste give "a", a line break and "acd", with the caret behind the "d". Up lands at
    // the end of the shorter first line, where "b" goes in.
    EXPECT_EQ(byId("t")->GetValue(), "ab\nacd");
}

TEST_F(InteractionTest, APasswordIsNeverCopied) {
    load("<input id='p' type='password' style='display:block'/><input id='t' style='display:block'/>");
    gfx::Window::GetInstance().setClipboardText("before");
    const Ref<Element> field = byId("p");
    field->Focus();
    touch.typeText("secret");
    for (const Key key : {Key::SelectAll, Key::Copy})
        touch.pressKey(key);
    // Copying from the password field leaves the clipboard as it was. The plain field below shows
    // that the same selection does reach it there.
    EXPECT_EQ(gfx::Window::GetInstance().getClipboardText(), "before");
    EXPECT_EQ(field->GetValue(), "secret");
    const Ref<Element> plain = byId("t");
    plain->Focus();
    touch.typeText("secret");
    for (const Key key : {Key::SelectAll, Key::Cut})
        touch.pressKey(key);
    EXPECT_EQ(gfx::Window::GetInstance().getClipboardText(), "secret");
    EXPECT_EQ(plain->GetValue(), "");
}

TEST_F(InteractionTest, ASliderFollowsTheFingerInSteps) {
    load("<input id='r' type='range' min='10' max='20' step='5' style='display:block;width:120px;height:20px'/>");
    watch(byId("r"), {"change"});
    // The finger ends far outside the slider, which follows it all the same. Of the thirty moves
    // two change the value, since only 10, 15 and 20 are possible.
    touch.drag({10, 10}, {300, 80}, 30);
    EXPECT_EQ(byId("r")->GetValue(), "20");
    EXPECT_THAT(events, ElementsAre("r:change", "r:change"));
    EXPECT_FALSE(input::SoftKeyboard::GetInstance().isActive());
}

TEST_F(InteractionTest, TweensAndTextKeyframesLeaveTheirValues) {
    load("<div id='a' style='position:absolute;left:0;width:10px'/>");
    const Ref<Element> a = byId("a");
    a->BindEvent("animationend", [&](Event& event) { events.push_back(event.GetParameter("anim_id").text()); });
    a->Animate("slide", "left:50%", 1);
    a->Animate("fade", "opacity:0", 1, "easeInQuad");
    client.advance(0.5);
    // Half of the way to 50% of 320.
    EXPECT_NEAR(a->GetAbsoluteLeft(), 80, 0.01);
    a->CancelAnimation("fade");
    client.advance(0.5);
    EXPECT_EQ(a->GetProperty("left"), "50%");
    // Cancelled halfway, the fade keeps what it had reached: the quadratic easing gives 0.5 * 0.5
    // = 0.25 of the way from 1 to 0.
    EXPECT_NEAR(a->GetNumberProperty("opacity"), 0.75, 0.001);

    a->AnimateKeyframes("fly",
                        "0% { transform: translate3d(0, 0, 0) scale3d(1, 1, 1); } "
                        "100% { transform: translate3d(40, 0, 0) scale3d(1, 1, 1); }",
                        1, "linear", false);
    client.advance(0.25);
    // The transform is added to the position that the slide left behind: 160 + 40 * 0.25 = 170,
    // and 200 at the end.
    EXPECT_NEAR(a->GetRenderedBounds().left(), 170, 0.01);
    client.advance(1);
    EXPECT_EQ(a->GetRenderedBounds().left(), 200);
    // The cancelled fade reports no end.
    EXPECT_THAT(events, ElementsAre("slide"));
}

TEST_F(InteractionTest, KeyframesOfTheSheetPlayRepeatAndSeek) {
    load("<div id='a'/>", "@keyframes grow{from{height:0} to{height:100px}} #a{height:7px}"
                          ".go{animation:grow 1s 0.5s 2 alternate}");
    const Ref<Element> a = byId("a");
    watch(a, {"animationstart", "animationend"});
    a->AddClass("go");
    // The totals are 0.25, 0.75, 1.75 and 2.75 s. The first falls into the delay of 0.5 s, the
    // second is 0.25 into the first pass, the third as far into the pass that runs backwards, and
    // by the last both passes are over and the sheet's height is back.
    for (const auto& [seconds, height] : {std::pair{0.25, 7}, {0.5, 25}, {1.0, 75}, {1.0, 7}}) {
        client.advance(seconds);
        EXPECT_NEAR(a->GetClientHeight(), height, 0.01);
    }
    EXPECT_THAT(takeEvents(), ElementsAre("a:animationstart", "a:animationend"));

    // Seeking also holds the animation there: 5 s later the height is still 40, and no event has
    // come. Cancelling gives the sheet's height back.
    a->SetAnimationTime("grow", 0.4);
    client.advance(5);
    EXPECT_EQ(a->GetClientHeight(), 40);
    a->CancelAnimation("grow");
    EXPECT_EQ(a->GetClientHeight(), 7);
    EXPECT_THAT(events, IsEmpty());

    int calls = 0;
    a->PlayAnimation({.name = "grow", .duration = 0.1, .callback = [&] { ++calls; }});
    client.advance(1);
    a->SetProperty("animation-name", "grow");
    EXPECT_TRUE(a->IsAnimating("grow"));
    client.advance(1);
    // The callback belongs to the one run that PlayAnimation started; the run begun through the
    // property doesn't call it.
    EXPECT_EQ(calls, 1);

    // Without a name the element's own animation name is cleared, and the sheet's applies again.
    a->PlayAnimation({});
    EXPECT_EQ(a->GetProperty("animation-name"), "grow");
}

} // namespace
} // namespace veldrane::rml
