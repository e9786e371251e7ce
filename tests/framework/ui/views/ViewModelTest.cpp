/*
 * Exercises view models against real markup: how declared ids become child models, how values and
 * callbacks travel between model and element, and what survives an unbind. Tests mostly call show,
 * then drive either side, by setting model values or by tapping and dragging on the screen, and
 * check the other. Where order matters, callbacks append to the shared calls list, and one
 * comparison at the end checks both the sequence and that nothing extra ran.
 */
#include "ViewFixture.h"
#include "framework/data/SyncedData.h"
#include "framework/data/Watcher.h"
#include "framework/ui/views/InputEventIntercept.h"
#include "framework/ui/views/ModelObserver.h"
#include "support/Records.h"

namespace veldrane {
namespace {

using ViewModelTest = ViewFixture;

// The id name occurs twice in the markup, so the path row/name is needed to pick the inner
// element. Asking for a child that was not declared throws instead of creating one.
TEST_F(ViewModelTest, BuildsNestedModelsWithTheirInitialValues) {
    show("<div id='name'/><div id='row'><div id='name'/></div>", {{"row", {"name", {{MVC::TEXT}, MVC::VISIBLE}}}},
         {{"row", {{"name", {{"text", "inner"}, {"visible", false}}}}}});
    EXPECT_EQ(screen.find("row/name")->GetInnerText(), "inner");
    EXPECT_TRUE(screen.hasClass("row/name", "hide"));
    EXPECT_EQ(child("row").child("name").getParent().get(), &child("row"));
    EXPECT_THROW(child("nothing"), std::exception);
}

TEST_F(ViewModelTest, FaultsAreLoggedAndTheRestStillBinds) {
    // Expected before show, since creating and binding the model is what raises these messages.
    client.expectLog("Could not bind id [gone]");
    client.expectLog("Invalid binders: stray");
    client.expectLog("Id [close] conflicts with function name: close()");
    client.expectLog("File did not return a valid ViewDefinition: v_unknown");
    show("<div id='close'/><div id='label'/>",
         {{"gone"}, {"maybe", MVC::OPTIONAL}, {"close", MVC::VIEW("unknown")}, {"label", "stray", MVC::TEXT}});
    child("label").setText(5);
    EXPECT_EQ(screen.text("label"), "5");
    // An id marked optional may be missing from the markup without a log line, unlike gone above.
    EXPECT_FALSE(client.logged("[maybe]"));
    EXPECT_EQ(MVCView::Instance("unknown")->getViewName(), "unknown");
}

TEST_F(ViewModelTest, NamesAndDebugForms) {
    EXPECT_EQ(MVCView::GetFileViewName("v_my_widget.rml"), "my_widget");
    EXPECT_EQ(MVCView::GetFileViewName("v_.rml"), "");
    EXPECT_EQ(PullRefreshEvent::GetEngineEvent(), "pullrefreshenable");
    EXPECT_EQ(DragStartEvent::GetCallbackName(), "onDragStart");
    EXPECT_EQ(ViewDeclaration({MVC::HSB, MVC::STATE("on"), MVC::EXPORT("text"), MVC::VIEW("w")}).toString(),
              "{Binder(HSBBinding), MVC.STATE.on, MVC.EXPORT('text','text'), MVC.VIEW.w}");
}

TEST_F(ViewModelTest, CellsReportTheirPositionsFromOne) {
    model = make<ViewModel>();
    // Positions count from 1. The first insert reports +@1, and the template cell put in at 1
    // pushes it to 2, so deleting the first cell reports -@2. The remaining cell then sits at 1,
    // which is what clear reports. Removing 5 is out of range, returns false and reports nothing.
    const Connection listening = model->addTableListener([&](const ViewModel::Change& change) {
        calls.push_back(formatText("%s@%s", change.operation == ViewModel::INSERT ? "+" : "-", change.index));
    });
    const Ref<ViewModel> first = model->insert();
    EXPECT_EQ(model->insertTemplate(2, 1, {{"n", 7}})->get("template_id"), 2);
    model->delete_(*first);
    EXPECT_EQ(model->cell(1)->get("n"), 7);
    EXPECT_FALSE(model->remove(5));
    model->clear();
    EXPECT_EQ(calls, (Calls{"+@1", "+@1", "-@2", "-@1"}));
}

TEST_F(ViewModelTest, ACallbackGetsEventsWheneverItWasSet) {
    show("<div id='a'/><div id='b'/>", {{"a"}, {"b"}});
    // Captures the bare pointer, so it must be given text that outlives the callback, such as a
    // literal.
    const auto note = [&](const char* text) { return [this, text] { calls.emplace_back(text); }; };
    child("a").onClick(note("late")).onClick(note("replaced"));
    screen.tap("a");
    // An empty value takes the listener off the element itself, and setting a callback later
    // attaches it again.
    child("a").set("onClick", {});
    EXPECT_FALSE(element("a").HasEventListener("click"));
    child("a").onClick(note("again"));
    screen.tap("a");

    // While unbound, a tap on a records nothing. The callback given to b in that state is attached
    // by the next bind, and binding the same document twice must not attach it twice, so one tap
    // adds a single entry.
    model->unbind();
    screen.tap("a");
    child("b").onClick(note("unbound"));
    model->bind(document);
    model->bind(document);
    screen.tap("b");
    EXPECT_EQ(calls, (Calls{"replaced", "again", "unbound"}));
}

TEST_F(ViewModelTest, LayoutIsLockedOnlyWhileALifeCycleCallbackRuns) {
    build("", {});
    // Unbinding from inside the bind callback is the hard case: the layout lock held around the
    // callback still has to be released afterwards. Two unbinds are requested in all, yet the hook
    // runs once.
    model->on<BindEvent>([&](ViewModel& bound) {
        EXPECT_TRUE(document->IsLayoutLocked());
        bound.unbind();
    });
    model->set("UnbindEvent", Value::function([&] { calls.emplace_back("hook"); }));
    model->bind(document);
    model->unbind();
    EXPECT_FALSE(document->IsLayoutLocked());
    EXPECT_EQ(calls, Calls{"hook"});
}

TEST_F(ViewModelTest, TheInterceptBlocksPointerEventsOnly) {
    show("<div id='a'/>", {{"a"}});
    child("a").onClick([&] { calls.emplace_back("click"); }).on<ShowEvent>([&] { calls.emplace_back("show"); });
    auto& intercept = InputEventIntercept::GetInstance();
    const auto check = [&](const char* name, bool blocks) {
        // The comma operator records the name first and then returns the verdict, so calls shows
        // which checks were consulted even when they block.
        return [this, name, blocks](std::string_view, ViewModel&) { return calls.emplace_back(name), blocks; };
    };
    // Would block if it were asked. ShowEvent is no pointer event, so never does not appear in
    // calls.
    const Connection ignored = intercept.addEventBlockCheck("Show", check("never", true));
    Connection blocking = intercept.addEventBlockCheck("Click", check("block", true));
    const Connection watching = intercept.addEventBlockCheck("Click", check("watch", false));
    // The first tap stops at block: neither the later watch check nor the click callback runs.
    // Once that check is removed, the second tap passes watch, which returns false, and reaches
    // the callback.
    screen.tap("a");
    child("a").fireEvent(*make<ShowEvent>());
    intercept.removeEventBlockCheck(blocking);
    screen.tap("a");
    EXPECT_EQ(calls, (Calls{"block", "show", "watch", "click"}));
}

TEST_F(ViewModelTest, AnExportedPropertyMirrorsBothWaysAndStops) {
    show("<div id='label'/>", {{"label", MVC::TEXT, MVC::EXPORT("text", "caption")}}, {{"caption", "first"}});
    EXPECT_EQ(screen.text("label"), "first");
    int changes = 0;
    // Attached after show, so the initial value is not counted. The two changes are down, set on
    // the parent, and up, arriving from the label.
    const Connection counting = model->addPropertyListener("caption", [&] { ++changes; });
    model->set("caption", "down");
    EXPECT_EQ(screen.text("label"), "down");
    child("label").setText("up");
    EXPECT_EQ(model->get("caption"), "up");
    EXPECT_EQ(changes, 2);

    model->unbind();
    // With the link cut, the parent's new value does not reach the label, which keeps up. On the
    // next bind the two differ and the parent's value wins.
    model->set("caption", "meanwhile");
    EXPECT_EQ(child("label").get("text"), "up");
    model->bind(document);
    EXPECT_EQ(screen.text("label"), "meanwhile");
}

TEST_F(ViewModelTest, AnExportedCallbackReachesTheParentUnderItsAlias) {
    // An export must pair a callback with a callback name or a property with a property name. Both
    // mixed pairs are logged and skipped, and the valid export below them still works.
    client.expectLog("Cannot map tapped to the function onClick.");
    client.expectLog("Cannot map function onText to property text.");
    show("<div id='panel'><div id='ok'/></div>",
         {{"panel", MVC::EXPORT("onClick", "tapped"), MVC::EXPORT("text", "onText"),
           MVC::VIEW({{"ok", MVC::EXPORT("onClick", "onOk")}})}});
    // The handler receives the panel, where the alias lives, while the event still names the
    // element that was tapped. That gives panel/ok.
    child("panel").on<ClickEvent>("onOk", [&](ViewModel& panel, ClickEvent& event) {
        calls.push_back(panel.getKeyInParent() + "/" + event.targetElement->GetId());
    });
    screen.tap("ok");
    EXPECT_EQ(calls, Calls{"panel/ok"});
}

TEST_F(ViewModelTest, AnObserverIsFollowedWhileBoundAndUntilReplaced) {
    show("<div id='a'/>", {{"a", MVC::TEXT}});
    const auto counts = make<Watcher>(Value{{"n", 1}});
    // The observer's function maps the watched value before it reaches the property, so 1 shows as
    // 10. A change to 2 while unbound leaves the 10 in place, and after rebinding a change to 3
    // shows 30.
    child("a").setText(make<WatcherModelObserver>(counts, "n", [](const Value& n) { return n.number() * 10; }));
    EXPECT_EQ(screen.text("a"), "10");
    model->unbind();
    counts->set("n", 2);
    EXPECT_EQ(child("a").get("text"), 10);
    model->bind(document);
    counts->set("n", 3);
    EXPECT_EQ(screen.text("a"), "30");

    SyncedClass& flags = SyncedData::_subclass("Flag", "flag", SyncMode::SyncManual);
    syncRecords(R"({"flag": {"1": {"n": 4}}})");
    const Ref<SyncedData> record = flags.Get("1");
    child("a").setText(make<SyncedDataModelObserver>(record, [record] { return record->getField("n"); }));
    syncRecords(R"({"flag": {"1": {"n": 5}}})");
    // If the replaced observer were still listening, this would put 90 on the label. The text
    // stays at 5, the value from the record.
    counts->set("n", 9);
    EXPECT_EQ(screen.text("a"), "5");
    // A plain value also ends the following, so the record's change to 6 is not shown.
    child("a").setText("plain");
    syncRecords(R"({"flag": {"1": {"n": 6}}})");
    EXPECT_EQ(screen.text("a"), "plain");
}

TEST_F(ViewModelTest, ADraggedViewFollowsThePointerAndDropsOnItsTarget) {
    show("<div id='bin' style='position: absolute; left: 100px; top: 100px; width: 80px; height: 80px'/>"
         "<div id='card' style='position: absolute; left: 10px; top: 20px; width: 40px; height: 40px'/>",
         {{"bin"}, {"card", MVC::BOUNDS}});
    child("card").on<DragEvent>(
        [](ViewModel& card, DragEvent& event) { card.set("left", event.left).set("top", event.top); });
    child("card").on<DragEndEvent>([&](DragEndEvent&) { calls.emplace_back("end"); });
    child("bin").on<DragDropEvent>([&](DragDropEvent& event) { calls.push_back(event.getDrop()->getKeyInParent()); });
    child("bin").on<DragOutEvent>([&] { calls.emplace_back("out"); });
    // The card starts at 10, 20 and moves by 110, 100, ending at 120, 120, inside the bin that
    // spans 100 to 180 both ways. The drop is reported to the bin before the card hears the end of
    // its drag, and no drag-out is sent.
    screen.drag("card", {110, 100});
    EXPECT_EQ(element("card").GetAbsoluteOffset(), PointF(120, 120));
    EXPECT_EQ(calls, (Calls{"card", "end"}));
}

} // namespace
} // namespace veldrane
