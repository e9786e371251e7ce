/*
 * Binds markup to observable data, changes the data and checks that the elements follow, and that
 * they stop following once unbound, replaced or closed. The fixture's show() does the first bind
 * and runs a frame; later changes to `t` show at once unless a test runs more frames. Expressions
 * call `note` to record when and how often they are evaluated, so an extra entry means a binding
 * ran too often or lived too long. The tests move from single attributes to repeats, components,
 * tag handlers and the timing of the bind itself.
 */
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/data/SyncedData.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/ui/documents/BoundScreen.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/binding/RMLComponent.h"
#include "platform/app/Clock.h"

namespace veldrane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using RMLBindingTest = BoundScreen;

TEST_F(RMLBindingTest, FollowsAPathAndItsReplacedContainers) {
    const auto first = make<Watcher>(Value{{"b", 0}}), second = make<Watcher>(Value{{"b", "second"}});
    t->set("a", first);
    show("<div id='out' qd-bind='t.a.b'/>");
    EXPECT_EQ(screen.text("out"), "0");
    first->set("b", 2.5);
    EXPECT_EQ(screen.text("out"), "2.5");
    // The binding has to leave the old container and listen to the new one. If it kept the old
    // listener, "stale" would reach the element.
    t->set("a", second);
    first->set("b", "stale");
    EXPECT_EQ(screen.text("out"), "second");
    // False shows as an empty text, unlike the 0 above, which shows as "0".
    second->set("b", false);
    EXPECT_EQ(screen.text("out"), "");
}

TEST_F(RMLBindingTest, FollowsBracketKeysListPositionsAndSyncedRecords) {
    SyncedClass& forts = SyncedData::_subclass("Fort", "fort", SyncMode::SyncManual);
    const auto sync = [](int level) { SyncedRegistry::GetInstance().apply({{"fort", {{"1", {{"level", level}}}}}}); };
    sync(1);
    const auto names = make<Watcher>(Value::list({"a", "b"}));
    t->set("pick", 1);
    // The second expression reads the same path twice but may run only once per change: 1 + 1
    // gives "2", then 2 + 2 gives "4".
    show("<div id='out' qd-bind='names[t.pick]'/><div qd-show='note(fort.level + fort.level)'/>",
         {{"names", names}, {"fort", forts.Get("1")}});
    t->set("pick", 2);
    EXPECT_EQ(screen.text("out"), "b");
    // insert() counts from 0 while expressions count from 1. The list becomes new, a, b, and
    // position 2 is now "a".
    names->insert(0, "new");
    EXPECT_EQ(screen.text("out"), "a");
    sync(2);
    EXPECT_THAT(notes, ElementsAre("2", "4"));
}

TEST_F(RMLBindingTest, ShowsAValueByTheKindOfElement) {
    t->set("key", "placeholder_page_close");
    // One attribute writes to different places: localised text for a div, the raw key with
    // donttranslate, `src` for an image and the value of a progress bar. The "<b>" comes from data
    // and must appear as text, not as a tag.
    show(R"(<div id="text" qd-bind="t.key"/><div id="raw" donttranslate="" qd-bind="t.key"/>
            <div id="tags" qd-bind="'&lt;b>'"/><img id="image" qd-bind="'icon_info.svg'"/>
            <progress id="bar" qd-bind="0.5"/><div id="box" qd-prop="{width = t.width or 30}"/>)");
    EXPECT_EQ(screen.text("text"), "Close");
    EXPECT_EQ(screen.text("raw"), "placeholder_page_close");
    EXPECT_EQ(screen.text("tags"), "<b>");
    EXPECT_EQ(attribute("image", "src"), "icon_info.svg");
    EXPECT_EQ(screen.find("bar")->GetValue(), "0.5");
    // The width was absent at the first bind and 30 stood in for it, yet the path is followed, so
    // setting it later takes effect.
    t->set("width", 40);
    EXPECT_EQ(screen.find("box")->GetOffsetWidth(), 40);
}

TEST_F(RMLBindingTest, ABoundClassKeepsTheHidingClassesAndSurvivesARebind) {
    t->set("tone", "red");
    show("<div id='x' qd-show='t.shown' class='row {{t.tone}}' qd-visible='t.shown' title='{a} {{}} {{a^b}}'/>");
    t->set("tone", "blue");
    // `t.shown` is still nil, so both hiding classes are on. Writing the new tone must not drop
    // them, although the class attribute is rewritten.
    EXPECT_EQ(attribute("x", "class"), "row blue invisible hide");
    t->set("shown", 0);
    // Binding again replaces the old scope, so the later "stale" in the first table has no effect.
    // The new `shown` is true, which removes both hiding classes.
    binding->bind(screen.find("x"), {{"t", make<Watcher>(Value{{"tone", "green"}, {"shown", true}})}});
    t->set("tone", "stale");
    EXPECT_EQ(attribute("x", "class"), "row green");
    // Braces without a usable expression stay in the attribute as they are.
    EXPECT_EQ(attribute("x", "title"), "{a} {{}} {{a^b}}");
}

TEST_F(RMLBindingTest, ShownDataIsNeverTakenForAnExpression) {
    // The value looks like an attribute expression. Were it read as one while the children are
    // bound, `note` would be called.
    t->set("typed", "{{note(1)}}");
    t->set("on", 1);
    show("<div qd-bind-if='t.on'><input id='field' type='text' qd-model='t.typed'/></div>");
    // Another true value updates the condition while the field already holds the typed text.
    t->set("on", 2);
    EXPECT_EQ(screen.text("field"), "{{note(1)}}");
    EXPECT_THAT(notes, IsEmpty());
}

TEST_F(RMLBindingTest, AValueOfTheWrongKindShowsAsNothingAndNeverAsItsInternalForm) {
    t->set("level", 7);
    t->set("list", Value::list({1, 2}));
    t->set("map", Value{{"a", 1}});
    t->set("call", Value::function([] {}));
    show(R"(<div id="list" qd-bind="t.list"/><div id="map" donttranslate="" qd-bind="t.map"/>
            <div id="call" qd-bind="t.call"/><div id="titled" title="L{{t.level}} {{t.list}}{{t.call}}{{t.none}}."/>)");
    for (const char* id : {"list", "map", "call"})
        EXPECT_EQ(screen.text(id), "") << id;
    // The list, the function and the missing value each add nothing, so "L", 7, a space and the
    // full stop remain.
    EXPECT_EQ(attribute("titled", "title"), "L7 .");
    // The binding is still alive after showing nothing, and a value of a fitting kind appears.
    t->set("map", 3.5);
    EXPECT_EQ(screen.text("map"), "3.5");
}

TEST_F(RMLBindingTest, LogsEachBadAttributeAndBindsTheRest) {
    for (const char* line :
         {"Not a valid binding: a +", "Unable to bind qd-click with x = 1", "Unable to bind qd-longpress with a;b",
          "Not a valid qd-busy binding: )", "Not a valid binding: ? in {{?}}-{{2}}", "Not a valid binding: !",
          "Not a valid \"qd-repeat\" binding: list", "Not a valid table or iterate function: 5",
          "Not a valid binding: 5, item", "thrown by a function"})
        client.expectLog(line);
    // Each fault is logged and skipped, an exception thrown by a bound function included, so the
    // last element is still bound. Comparison is written lt(1, 2) because the expression language
    // has no "<".
    show(R"x(<div qd-bind="a +" qd-click="x = 1" qd-longpress="a;b" qd-busy=")" qd-custom-unbind="!"/>
            <div qd-repeat="list"/><div qd-repeat="5, item"/><div qd-bind="fail()"/>
            <div id="last" title="{{?}}-{{2}}" qd-bind="lt(1, 2)"/>)x",
         {{"fail", Value::function([] { throw std::runtime_error("thrown by a function"); })}});
    EXPECT_EQ(screen.text("last"), "true");
    // The bad part of the title becomes empty while the other one still gives 2.
    EXPECT_EQ(attribute("last", "title"), "-2");
}

TEST_F(RMLBindingTest, ALongPressSwallowsOnlyItsOwnClick) {
    show(R"x(<div id="b" qd-click="note(elem.id); t.n = event.type" qd-longpress="note('long')"/>)x");
    // Releasing a long press also produces a click, which must not count. The plain tap after it
    // does.
    screen.longPress("b");
    screen.tap("b");
    EXPECT_THAT(notes, ElementsAre("long", "b"));
    EXPECT_EQ(t->get("n").text(), "click");

    // The first click belongs to the long press and is swallowed; the second gets through. That
    // adds "long" and "b" once more.
    for (const char* event : {"longpress", "click", "click"})
        screen.find("b")->DispatchEvent(event);
    // The tap after the unbind adds no note, so the list below ends with the dispatched events.
    binding->unbind(document, true);
    screen.tap("b");
    EXPECT_THAT(notes, ElementsAre("long", "b", "long", "b"));
}

TEST_F(RMLBindingTest, ACopyOfABoundElementSharesNoneOfItsBindings) {
    t->set("label", "first");
    show(R"x(<div id="list"><div id="a" class="{{t.label}}" qd-click="note(elem.id)"/></div>)x");
    // The clone is taken from an element that is already bound. It must bring neither the click
    // handler nor the class binding along.
    const Ref<rml::Element> copy = screen.find("a")->Clone();
    copy->SetId("b");
    screen.find("list")->AppendChild(copy);
    const auto copied = scriptFunction([this](const Value&) { notes.emplace_back("copy"); });
    binding->bind(copy, {{"note", copied}});
    screen.tap("b");
    // Unbinding the copy must leave the original alone: `a` still answers the tap and takes the
    // new label, while `b` stays silent and keeps "first".
    binding->unbind(copy, true);
    t->set("label", "second");
    screen.tap("a");
    screen.tap("b");
    EXPECT_THAT(notes, ElementsAre("copy", "a"));
    EXPECT_EQ(attribute("a", "class"), "second");
    EXPECT_EQ(attribute("b", "class"), "first");
}

TEST_F(RMLBindingTest, ACustomBindOwnsItsChildrenAndIsToldOfTheUnbind) {
    // While `t.on` is not set the children stay unbound, since an element with a custom bind
    // leaves them to its expression. bindChildren gives no true value, so `or` makes 'object' the
    // result, which the unbind expression later receives as `obj`.
    show(R"x(<div id="own" qd-custom-unbind="note(obj)"
                  qd-custom-bind="t.on and (bind_info.bind:bindChildren(bind_info.elem, {v = 7}) or 'object')">
               <div id="child" qd-bind="v">unbound</div></div>)x");
    EXPECT_EQ(screen.text("child"), "unbound");
    t->set("on", true);
    // The expression turning false neither unbinds the child nor reports an unbind; the single
    // note comes from closing the document.
    t->set("on", false);
    EXPECT_EQ(screen.text("child"), "7");
    document->Close();
    EXPECT_THAT(notes, ElementsAre("object"));
}

TEST_F(RMLBindingTest, ConditionsBindChildrenSpinAndReplaceMarkup) {
    t->set("rml", markup("<div qd-bind='note(t.n)'/>").toValue());
    show(R"(<div id="if" qd-bind-if="t.on"><div id="inner" qd-bind="t.n">unbound</div></div>
            <div id="busy" qd-busy="t.on"/><div id="markup" qd-inner-rml="t.rml"/>)");
    EXPECT_FALSE(screen.isVisible("if"));
    EXPECT_EQ(screen.text("inner"), "unbound");

    t->set("on", 1);
    // Going from one true value to another must not add a second spinner.
    t->set("on", 2);
    t->set("n", 5);
    EXPECT_EQ(screen.text("inner"), "5");
    EXPECT_EQ(screen.find("busy")->GetNumChildren(), 1u);

    // A false condition unbinds the children but leaves their text, so `inner` keeps its "5" when
    // `t.n` becomes 6.
    t->set("on", false);
    // Replacing the markup has to release the binding inside the old one; otherwise its note(t.n)
    // would add "6" to the list.
    t->set("rml", "<b>text</b>");
    t->set("n", 6);
    EXPECT_EQ(screen.text("inner"), "5");
    EXPECT_EQ(screen.text("markup"), "<b>text</b>");
    EXPECT_THAT(notes, ElementsAre("nil", "5"));
    EXPECT_FALSE(screen.find(kLoadingSpinnerId));

    t->set("on", true);
    // The spinner goes with its binding, even though `t.on` is still true.
    binding->unbind(screen.find("busy"));
    EXPECT_FALSE(screen.find(kLoadingSpinnerId));
}

TEST_F(RMLBindingTest, ARepeatGrowsShrinksAndReusesItsElements) {
    const auto items = make<Watcher>(Value::list({"a", "b"}));
    t->set("items", items);
    // `i` is the position counted from 1, so the texts show both the order and the numbering after
    // each change.
    show(R"(<div id="list" qd-repeat="t.items, item, key, i" title="{{t.title}}"><div qd-bind="i .. item"/></div>)");
    const Ref<rml::Element> first = screen.find("list")->GetFirstChild();
    items->append("c");
    EXPECT_THAT(screen.childTexts("list"), ElementsAre("1a", "2b", "3c"));
    // The items move up and are numbered again. The first element is kept and bound to "b" instead
    // of being made anew.
    items->remove(0);
    EXPECT_THAT(screen.childTexts("list"), ElementsAre("1b", "2c"));
    EXPECT_EQ(screen.find("list")->GetFirstChild(), first);

    // The old list is no longer the source, so appending to it must not bring any item back.
    t->set("items", Value::list());
    items->append("stale");
    EXPECT_THAT(screen.childTexts("list"), IsEmpty());
    // The template has to survive an empty list, and the title, bound on the list element itself,
    // must survive the changes of its items.
    t->set("items", Value::list({"z"}));
    t->set("title", "still bound");
    EXPECT_THAT(screen.childTexts("list"), ElementsAre("1z"));
    EXPECT_EQ(attribute("list", "title"), "still bound");
}

TEST_F(RMLBindingTest, ARepeatWhoseItemsKeepChangingItsSourceStopsAndSaysSoOnce) {
    const auto items = make<Watcher>(Value::list({"a"}));
    t->set("items", items);
    int renders = 0;
    // Rendering an item extends the list that is being rendered, so each render calls for another
    // one and would go on without end.
    const Value grow = Value::function([&] {
        ++renders;
        items->append("more");
        return "item";
    });
    show(R"x(<div id="list" qd-repeat="t.items, item"><div qd-bind="grow()"/></div>)x", {{"grow", grow}});
    const int firstRenders = renders;
    EXPECT_GT(firstRenders, 8);
    // The limit counts renders in a row. A change from outside starts a new row, but the message
    // is not logged a second time.
    items->append("outside");
    EXPECT_GT(renders, firstRenders);
    EXPECT_EQ(client.countLogged("qd-repeat stopped after 8 renders in a row"), 1);
}

TEST_F(RMLBindingTest, TheSpinnerOfABusyListIsNeitherATemplateNorAnItem) {
    for (const std::string tag : {"div", "tableview"}) {
        // Loading is on from the first bind, so the spinner is already a child while items are
        // rendered. It must not be copied as a template, and childTexts must not find it as an
        // item.
        t->set("loading", true);
        t->set("items", Value::list());
        show("<" + tag + " id='list' style='height: 200px' qd-busy='t.loading' qd-repeat='t.items, item'>" +
             "<div><div qd-bind='item'/></div></" + tag + ">");
        t->set("items", Value::list({"a", "b"}));
        client.frames(3);
        EXPECT_TRUE(screen.find("dynamic_loading_spinner")) << tag;
        t->set("loading", false);
        EXPECT_THAT(screen.childTexts("list"), ElementsAre("a", "b")) << tag;
        // The next round uses the same ids, so the old page has to go first.
        document->Close();
    }
}

TEST_F(RMLBindingTest, ATableviewReportsTheLastRowThatIsSeen) {
    t->set("rows", Value::listOf(std::vector<std::string>(20, "a")));
    // Two rows of 50 pixels fit into 120. The third shows 20 of its 50, less than half, so the
    // last row reported is 2.
    show("<tableview style='height: 120px' qd-repeat='t.rows, item' on_index_visible='note' seen_tolerance='0.5'>"
         "<div><div style='height: 50px'/></div></tableview>");
    client.frames(4);
    // back() on an empty vector is undefined, so the test has to stop here if nothing was
    // reported.
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "2");
}

TEST_F(RMLBindingTest, ARepeatChoosesTemplatesNestsAndTakesIterations) {
    // `template_id` chooses the template, and rows without one take the template that has none.
    // The keys are texts, yet sorted_entries puts "9" before "10", as numbers are ordered. The
    // names "v k" give the value first, so the output is 9y, then 10x.
    const Value group{{"template_id", "group"}, {"parts", {{"10", "x"}, {"9", "y"}}}};
    t->set("rows", Value::list({"plain", group, group}));
    show(R"x(<div id="list" qd-repeat="t.rows, row"><div qd-busy="true"><span qd-bind="row"/></div>
             <div template_id="group" qd-repeat="sorted_entries(row.parts), v k"><span qd-bind="k .. v"/></div></div>)x");
    EXPECT_THAT(screen.childTexts("list"), ElementsAre("plain", "9y10x", "9y10x"));

    client.expectLog("No template defined");
    client.expectLog("No template to render qd-repeat attribute");
    // The unknown template leaves its row out with two messages; the row before it is still
    // rendered.
    t->set("rows", Value::list({group, {{"template_id", "unknown"}}}));
    EXPECT_EQ(screen.childTexts("list").front(), "9y10x");
}

TEST_F(RMLBindingTest, LetsGoOfTheItemsThatARepeatDrops) {
    t->set("rows", Value::list());
    show("<div id='list' qd-repeat='t.rows, row'><div class='{{row}}'/></div>");
    t->set("rows", Value::list({"a"}));
    // Weak, as a strong reference would itself keep the dropped element alive.
    const Weak<rml::Element> item = screen.find("list")->GetFirstChild();
    // Each round drops the item and asks for one again. If dropped items were held on to, the
    // first would still exist after all the rounds.
    for (int round = 0; round < 300; ++round) {
        t->set("rows", Value::list());
        t->set("rows", Value::list({"a"}));
    }
    client.frame();
    EXPECT_TRUE(item.expired());
}

// A component with a required `uid` and an optional `count`. It binds its children to the
// arguments alone, so the names of the surrounding page are out of their reach.
class Badge final : public RMLComponent {
public:
    explicit Badge(std::vector<std::string>& notes) : RMLComponent({{"uid", ARG_REQUIRED}, {"count"}}), _notes(notes) {}

private:
    void onUpdate() override { bindChildren(getArgs()); }
    // The call to the base class is needed, since this override would otherwise skip what the base
    // does on an unbind.
    void onUnbind() override {
        _notes.push_back("unbound");
        RMLComponent::onUnbind();
    }

    // Refers to the list of the fixture, which has to outlive the component.
    std::vector<std::string>& _notes;
};

TEST_F(RMLBindingTest, AComponentSeesOnlyItsArguments) {
    RMLBinding::AddComponentClass("Badge", [this] { return make<Badge>(notes); });
    client.writeContent("badge.rml", R"x(<div control="Badge" qd-bind="uid .. (count or '') .. (t and '?' or '')"/>)x");
    client.writeContent("plain.rml", "<div qd-bind='t.n'/>");
    client.expectLog("Required attribute uid is not specified for component badge");
    // Attributes of a component are expressions: "'gem'" is a quoted text and "t.n" a path that is
    // followed. `t` itself is nil inside the badge, so no "?" appears. The plain component has no
    // control class and sees the outer scope.
    show(R"(<component id="full" src="badge" uid="'gem'" count="t.n"/><component src="badge"/>
            <component id="plain" src="plain"/>)");
    EXPECT_EQ(screen.text("full"), "gem");
    t->set("n", 4);
    EXPECT_EQ(screen.text("full"), "gem4");
    EXPECT_EQ(screen.text("plain"), "4");
    document->Close();
    // One note only: the badge that lacked its uid has nothing to unbind.
    EXPECT_THAT(notes, ElementsAre("unbound"));
}

TEST_F(RMLBindingTest, TakesFurtherAttributesWithATagBeforeAnyTag) {
    // With this result the children are not bound by the caller, so note(1) in the markup below is
    // never called.
    const auto handler = [this](const BindSite& site) {
        notes.push_back(site.value);
        return RMLBinding::BIND_CHILDREN;
    };
    RMLBinding::AddTagHandler("deck", "qd-repeat", handler);
    client.expectLog("Cannot register same tag handler again with deck.qd-repeat");
    RMLBinding::AddTagHandler("deck", "qd-repeat", handler);
    // "cards" names no item and would be refused as a normal repeat. That it arrives unchanged
    // shows that the handler for the tag goes first.
    show("<deck qd-repeat='cards'><div qd-bind='note(1)'/></deck>");
    EXPECT_THAT(notes, ElementsAre("cards"));
}

TEST_F(RMLBindingTest, TheFirstBindIsATaskThatYieldsWithTheLayoutUnlocked) {
    // The test does without show(), as the listener must be in place before the bind and the
    // frames are checked one by one.
    document = screen.openMarkup("<div qd-bind='slow()'/><div id='late' qd-bind='1'/>");
    binding = make<RMLBinding>(*document);
    binding->addLoadCompletionListener([this] { notes.push_back(screen.text("late")); });
    binding->bind(document, {{"slow", Value::function([this] {
                                  EXPECT_TRUE(document->IsLayoutLocked());
                                  // The bind now seems to have taken 0.2 seconds. The task gives
                                  // way after this element, leaves `late` for a later frame and
                                  // unlocks the layout in between.
                                  platform::Clock::GetInstance().advance(0.2);
                              })}});
    client.frame();
    EXPECT_EQ(screen.text("late"), "");
    EXPECT_FALSE(document->IsLayoutLocked());
    client.frames(2);
    // The listener runs after the last element is bound, so it already reads "1".
    EXPECT_THAT(notes, ElementsAre("1"));
    EXPECT_FALSE(document->IsLayoutLocked());
}

TEST_F(RMLBindingTest, BindsAtOnceInTheTutorial) {
    struct Running final : TutorialHooks {
        bool isActive() const override { return true; }
    };
    Runtime::install<TutorialHooks, Running>();
    document = screen.openMarkup("<div id='out' qd-bind='v'/>");
    // With no task there is no completion to report, so this listener must stay silent. The two
    // frames at the end give a late call the chance to show itself.
    BindVariant::BindingOf(*document).addLoadCompletionListener([] { ADD_FAILURE(); });
    BindVariant::Bind(*document, "out", {{"v", 1}});
    EXPECT_EQ(screen.text("out"), "1");
    client.frames(2);
}

TEST_F(RMLBindingTest, AnUpdateMayCloseTheDocument) {
    t->set("rows", Value::list({1}));
    // closeDocument() gives no true value, so `or` goes on to note(row). Row 2 therefore closes
    // the page and is still noted.
    show("<div qd-repeat='t.rows, row'><div qd-bind='row == 2 and closeDocument() or note(row)'/></div>");
    // The fixture gives up its references, so nothing in the test keeps the page alive while the
    // repeat is in the middle of an update that closes it.
    const Weak<RMLBinding> weakBinding = std::exchange(binding, nullptr);
    const Weak<UIDocument> weakDocument = std::exchange(document, nullptr);
    // Row 3 comes after the close and must not be evaluated, nor may the 4 set afterwards.
    t->set("rows", Value::list({2, 3}));
    t->set("rows", Value::list({4}));
    client.frame();
    EXPECT_THAT(notes, ElementsAre("1", "2"));
    EXPECT_TRUE(weakBinding.expired());
    EXPECT_TRUE(weakDocument.expired());
}

} // namespace
} // namespace veldrane
