/*
 * Exercises bindings that fill a container with rows or with a nested view: tables, repeats,
 * feeds, frames and Kelo widgets. Edits go through the list's model or its source, frames are run
 * where the rows need them, and the text on screen is then compared with the expected order.
 * Several tests edit while the model is unbound and bind again, since the model must hold the
 * content by itself. Rows count from 1 in the model, while a feed source counts from 0.
 */
#include "ViewFixture.h"
#include "framework/ui/views/kelo/KeloFramework.h"
#include "framework/ui/views/tables/FeedSource.h"
#include "framework/ui/views/tables/TableBinding.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;
using TableBindingsTest = ViewFixture;

// The inner div is the template of a row, and cell() declares the name inside it. The table view
// below is 200px high with 50px rows, so about four rows are visible at once.
constexpr std::string_view kPlain = "<div id='list'><div><val id='name'></val></div></div>";
constexpr std::string_view kVirtual = "<tableview id='list' style='height: 200px'>"
                                      "<div style='height: 50px'><val id='name'></val></div></tableview>";

ViewDeclaration cell() {
    return {{"name", MVC::TEXT}};
}

TEST_F(TableBindingsTest, RowsFollowEditsAlsoWhileUnbound) {
    // Both kinds of list must give the same result for the same edits.
    for (const std::string_view markup : {kPlain, kVirtual}) {
        show(markup, {{"list", MVC::TABLE(cell())}});
        ViewModel& list = child("list");
        const auto shown = [&] {
            client.frames(2);
            std::string texts;
            for (const Ref<ViewModel>& row : list.cells())
                texts += std::to_string(row->getCellIndex()) + row->getImpl()->GetInnerText();
            return texts;
        };
        list.insert()->child("name").setText("a");
        list.insert()->child("name").setText("c");
        // Inserting at 2 puts b before the c that stood there, giving a, b, c.
        list.insert(2)->child("name").setText("b");
        EXPECT_EQ(shown(), "1a2b3c");

        model->unbind();
        // These edits have no element to work on and must show up after the next bind: a, b, c
        // loses its first row and gains d, which gives b, c, d.
        list.remove(1);
        list.insert()->child("name").setText("d");
        model->bind(document);
        EXPECT_EQ(shown(), "1b2c3d");

        list.update(1, {{"name", {{"text", "e"}}}});
        list.remove(2);
        EXPECT_EQ(shown(), "1e2d");
        list.clear();
        // With no rows left, the template itself must not show, and the edits must not leave the
        // layout locked.
        EXPECT_FALSE(screen.isVisible("name"));
        EXPECT_FALSE(document->IsLayoutLocked());
        // The next round shows the same ids again, so this round's model and document have to go
        // first.
        model->_cleanupAll();
        document->Close();
    }
}

TEST_F(TableBindingsTest, LightRowsGetModelsOnlyWhenShown) {
    show(kVirtual, {{"list", MVC::TABLE_BETA(cell())}});
    ViewModel& list = child("list");
    Ref<TableviewCell> last;
    int bound = 0;
    for (int number = 1; number <= 1000; ++number) {
        last = list.table().insert();
        // The callback runs when the row gets a model, not at this insert. Counting binds up and
        // unbinds down gives the number of rows that are bound at the moment.
        last->onBind([&bound, number](ViewModel& row) { ++bound, row.child("name").setText(number); });
        last->onUnbind([&bound](ViewModel&) { --bound; });
    }
    client.frames(3);
    // A thousand rows exist, but those out of view have no model. The last row is one of them, so
    // reading its field logs a message and gives an absent value.
    EXPECT_LT(list.cells().size(), 10u);
    client.expectLog("Could not get table view cell property \"name\"");
    EXPECT_TRUE(last->getField("name").isAbsent());

    list.set("scroll", "1000");
    client.frames(5);
    EXPECT_EQ(last->model()->getImpl()->GetInnerText(), "1000");
    // Scrolling to the far end must not pile up models for the rows passed on the way.
    EXPECT_LT(list.cells().size(), 20u);
    list.table().delete_(*last);
    EXPECT_EQ(list.count(), 999);
    model->unbind();
    // Each bind has been matched by an unbind, including that of the row deleted while it was
    // shown.
    EXPECT_EQ(bound, 0);
}

TEST_F(TableBindingsTest, DeletingALightRowRightAfterAnInsertTakesThatRow) {
    show(kVirtual, {{"list", MVC::TABLE_BETA(cell())}});
    TableBinding& table = child("list").table();
    const Ref<TableviewCell> shown = table.insert();
    client.frames(3);
    ASSERT_TRUE(shown->model());
    // The insert moves the shown row from 1 to 2 before any frame has run. Deleting it must go by
    // its new place; its old position would take the newer row instead.
    const Ref<TableviewCell> newer = table.insert(1);
    table.delete_(*shown);
    ASSERT_EQ(child("list").count(), 1);
    EXPECT_EQ(child("list").entry(1).as<TableviewCell>(), newer);
}

TEST_F(TableBindingsTest, RowsChooseTheirTemplateByNumberOrName) {
    show("<tableview id='list' style='height: 200px'><div><val id='name'></val></div>"
         "<div template_id='note'><val>*</val><val id='remark'></val></div></tableview>",
         {{"list", TableBinder::Templates({{"1", cell()}, {"note", {{"remark", MVC::TEXT}}}})}});
    ViewModel& list = child("list");
    // The note template is chosen by its template_id, and its fixed star comes along with the
    // text. A plain insert() uses template 1, the div without an id, so the rows read *a and b.
    list.insertTemplate("note")->child("remark").setText("a");
    list.insert()->child("name").setText("b");
    client.frames(3);
    EXPECT_EQ(list.cell(1)->getImpl()->GetInnerText() + list.cell(2)->getImpl()->GetInnerText(), "*ab");

    client.expectLog("Could not insert table cell. Unknown template id: [other]");
    model->unbind();
    // An unknown template is logged, and the caller still gets a row model, with no children in
    // it.
    EXPECT_TRUE(list.insertTemplate("other")->children().empty());
}

TEST_F(TableBindingsTest, ARepeatShowsItsItemsAsTheyAreAtBind) {
    show(kPlain, {{"list", MVC::REPEAT(cell())}});
    child("list").setItems(Value::list({"a", "b"})).setFormatter([](ViewModel& row, const Value& item, int position) {
        row.child("name").setText(item.text() + std::to_string(position));
    });
    EXPECT_THAT(screen.childTexts("list"), ElementsAre("a1", "b2"));
    model->unbind();
    // The formatter set earlier is kept across the unbind and is applied to the new items at the
    // next bind. Positions start at 1, hence c1.
    child("list").setItems(Value::list({"c"}));
    model->bind(document);
    EXPECT_THAT(screen.childTexts("list"), ElementsAre("c1"));
    child("list").setItems({});
    EXPECT_TRUE(screen.childTexts("list").empty());
}

// Gives every item the same template, number 1, and uses the item itself as the row's text.
struct FeedFormatter final : FeedCellFormatterInterface {
    Ref<CellTemplates> GetTemplates() const override { return CellTemplates::Numbered({cell()}); }
    Value GetTemplateId(const Value&) const override { return 1; }
    void SetFeed(ViewModel& row, const Value& feed) const override { row.child("name").setText(feed); }
};

TEST_F(TableBindingsTest, AFeedFollowsItsSourceAndPullsOnce) {
    show(kVirtual, {{"list", MVC::FEED}});
    ViewModel& list = child("list");
    const auto source = make<FeedSource>(Value::list({"a", "c"}));
    list.setSrc(source).set("formatter", make<FeedFormatter>());
    client.frames(2);
    // The source counts from 0: a, c becomes a, b, c, then z, b, c, and removing index 2 leaves z,
    // b. The list must show these edits in order.
    source->insert(1, "b");
    source->setAt(0, "z");
    source->remove(2);
    client.frames(2);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.cell(1)->getImpl()->GetInnerText() + list.cell(2)->getImpl()->GetInnerText(), "zb");

    std::function<void()> finish;
    // Keeps the completion function instead of calling it, so that the first pull is still running
    // when the second request arrives. The second must be ignored, which leaves one begin and one
    // end.
    source->setPullFunc([&](std::function<void()> done) { finish = done; });
    list.on<FeedPullBeginEvent>([&] { calls.push_back("begin"); }).on<FeedPullEndEvent>([&] {
        calls.push_back("end");
    });
    for (int pulls = 0; pulls < 2; ++pulls)
        element("list").DispatchEvent(PullRefreshEvent::GetEngineEvent());
    ASSERT_TRUE(finish);
    finish();
    EXPECT_THAT(calls, ElementsAre("begin", "end"));
}

TEST_F(TableBindingsTest, ASubviewIsBoundToEachDocumentOfItsFrame) {
    for (const std::string name : {"one", "two"})
        client.writeContent(name + ".rml", "<body><val id='name'></val><val>-" + name + "</val></body>");
    build("<iframe id='frame' src='one.rml'></iframe>", {{"frame", MVC::VIEW(cell())}});
    // The handler and the text are set before the model is bound, and both must apply to the first
    // document and again to the one that replaces it.
    child("frame").on<LoadEvent>([&] { calls.push_back("load"); }).child("name").setText("x");
    model->bind(document);
    EXPECT_EQ(element("frame").GetContentDocument()->GetInnerText(), "x-one");
    child("frame").setSrc("two.rml");
    client.frame();
    EXPECT_EQ(element("frame").GetContentDocument()->GetInnerText(), "x-two");
    EXPECT_THAT(calls, ElementsAre("load", "load"));
}

TEST_F(TableBindingsTest, KeloWidgetsPrefabsAndTablesTakeValuesAndTaps) {
    client.writeContent("panel.kelo", R"({"children": [{"tag": "title"}, {"tag": "holder"}, {"tag": "list",
        "type": "table", "templates": [{"children": [{"tag": "name"}, {"tag": "other", "text": "-"}]}]}]})");
    client.writeContent("card.prefab", R"({"children": [{"tag": "price"}]})");
    show("<kelo id='host' src='panel.kelo'></kelo>", {{"host", MVC::VIEW({{"title", MVC::TEXT},
                                                                          {"holder", MVC::VIEW({{"price", MVC::TEXT}})},
                                                                          {"list", MVC::TABLE(cell())}})}});
    ViewModel& host = child("host");
    const auto note = [&](std::string text) { return [this, text] { calls.push_back(text); }; };
    host.child("title").setText(7).onClick(note("title"));
    // The holder has no content yet. The text and the click handler wait in the model until the
    // prefab brings in the price widget.
    host.child("holder").child("price").setText(8).onClick(note("price"));
    host.child("holder").setSrc("card.prefab");
    for (const int number : {2, 1}) {
        // Inserting at 1 each time puts row 1 in front of row 2.
        const Ref<ViewModel> row = host.child("list").insert(1);
        row->onClick(note("row" + std::to_string(number))).child("name").setText(number).onClick(note("name"));
    }
    client.frames(2);
    EXPECT_EQ(screen.text("title") + screen.text("price"), "78");
    EXPECT_THAT(screen.childTexts("list"), ElementsAre("1-", "2-"));

    // The tap on name lands in the first row and is taken by that child, so the row's own handler
    // stays silent. The tap below hits a widget without a handler in the last row, and there the
    // row reports it.
    for (const char* tag : {"title", "price", "name"})
        screen.tap(tag);
    screen.tap(element("list").GetLastChild()->GetLastChild());
    EXPECT_THAT(calls, ElementsAre("title", "price", "name", "row2"));
    client.expectLog("Kelo does not support document reload.");
    host.setSrc("panel.kelo");
}

TEST_F(TableBindingsTest, KeloContentLoadsByCommandAndImagesTakeTheirSource) {
    client.writeContent("panel.kelo", R"({"children": [{"tag": "icon", "type": "image", "mode": "fit"},
        {"tag": "holder"}]})");
    client.writeContent("card.prefab", R"({"children": [{"tag": "price"}]})");
    show("<kelo id='host'></kelo>",
         {{"host", MVC::VIEW({{"icon", MVC::IMAGE}, {"holder", MVC::VIEW({{"price", MVC::TEXT}})}})}});
    ViewModel& host = child("host");
    // Without a source there is no element behind the host until a view is loaded by command.
    EXPECT_FALSE(host.hasImpl());
    host.call("loadSubview", Value{{"view_name", "panel.kelo"}});
    host.child("icon").setSrc("icon_check.svg");
    EXPECT_EQ(screen.find("icon").as<kelo::Image>()->getImage(), "icon_check.svg");
    EXPECT_EQ(host.child("icon").get("mode").text(), "fit");

    // The name card works without its ending. The second load replaces the first instead of adding
    // to it, so a single price of 2 remains.
    for (const int price : {1, 2})
        host.child("holder").call("loadSubview", Value{{"view_name", "card"}, {"data", {{"price", price}}}});
    EXPECT_THAT(screen.childTexts("holder"), ElementsAre("2"));
}

TEST_F(TableBindingsTest, UnregisteringAKeloCallbackRemovesTheCallersOwn) {
    client.writeContent("panel.kelo", R"({"children": [{"tag": "title", "text": "x"}]})");
    show("<kelo id='host' src='panel.kelo'></kelo>", {{"host", MVC::VIEW({{"title", MVC::TEXT}})}});
    KeloFramework& framework = KeloFramework::GetInstance();
    const KeloFramework::EventKey key{
        .event = "click", .widget = screen.find("title").as<kelo::Widget>(), .tag = "title"};
    const auto listen = [&](std::string name) {
        return framework.registerEventCallback(key, [this, name] { calls.push_back(name); });
    };
    Connection first = listen("first"), second = listen("second"), third = listen("third");
    // A tap reaches one callback, the earliest still registered. With second gone it is first,
    // with first gone it is third, and at the end nothing answers. Removing a callback other than
    // the caller's own would change this order.
    for (Connection* leaving : {&second, &first, &third}) {
        framework.unregisterEventCallback(*leaving);
        screen.tap("title");
    }
    EXPECT_THAT(calls, ElementsAre("first", "third"));
}

} // namespace
} // namespace veldrane
