/*
 * Drives the lazily filled lists through a test client that runs frames, then checks which cells
 * exist, where they lie and which items were formatted or recycled. A test opens a tableview,
 * makes a view over it, edits or scrolls, and runs frames before it looks, because most changes
 * show only once a frame has passed. The fill function and the recycle callbacks share one record:
 * an item enters the live set when its cell is filled and leaves it when that cell is recycled.
 * Tests that open several lists in turn close each document first, so that its items can be filled
 * again.
 */
#include "framework/data/WatcherModel.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/lists/BookendModel.h"
#include "framework/ui/lists/GridView.h"
#include "framework/ui/lists/HorizontalLazyView.h"
#include "framework/ui/lists/ScrollView.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Context.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>
#include <set>

namespace veldrane {
namespace {

using testing::ElementsAre;

/// A list of 300 x 400 pixels. Grid cells are 100 x 50, and rows 40 high.
class LazyViewTest : public testing::Test {
protected:
    // Replaces the document and the list but not the view, which stays on the old list until the
    // caller makes a new one. Extra style goes after the size, inside the style attribute, while
    // attributes go on the element itself.
    void open(const std::string& attributes = {}, const std::string& content = {}, const std::string& style = {}) {
        document = screen.openMarkup("<tableview id='list' style='width: 300px; height: 400px;" + style + "' " +
                                     attributes + ">" + content + "</tableview>");
        list = screen.find("list");
    }

    // The view exists before its items here, so they arrive through append. Each item names
    // template 1, and the only template added is the unnamed one. With a count of 0 the list stays
    // empty.
    void openRows(int count, const std::string& attributes = {}, const std::string& content = {},
                  const std::string& style = {}) {
        open(attributes, content, style);
        view = make<LazyView>(list);
        view->addTemplate(
            {.rml = markup("<div style='height: 40px'></div>"),
             .formator = [this](rml::Element& cell, const Value& data, int) { fill(*cell.GetFirstChild(), data); },
             .onRecycle = [this](rml::Element&, const Value& data, int) { live.erase(data.integer()); }});
        for (int number = 1; number <= count; ++number)
            view->append(ListItem::Of(1, number));
    }

    // The model is filled before the view is made, so the grid starts with all its items. The
    // model lasts for the whole test: a second call appends to what the first one left there.
    void openGrid(int count) {
        open({}, "<div><div style='width: 100px; height: 50px'></div></div>");
        for (int number = 1; number <= count; ++number)
            model->append(number);
        view = make<GridView>(list, options());
    }

    WatchedListOptions options() {
        return {.formatter = [this](LazyView&, rml::Element& cell, const Value& item, int) { fill(cell, item); },
                .onRecycle = [this](LazyView&, rml::Element&, const Value& item, int) { live.erase(item.integer()); },
                .model = model};
    }

    // Runs for each formatted cell. The insertion into the live set fails the test if an item is
    // filled twice without being recycled in between. The hook comes last, so an item is already
    // on record if the hook removes it or closes the document.
    void fill(rml::Element& cell, const Value& item) {
        cell.SetInnerText(item.text());
        formatted.push_back(item.integer());
        EXPECT_TRUE(live.insert(item.integer()).second) << item.integer();
        if (afterFormat)
            afterFormat(item.integer());
    }

    /// Every place of the grid that is in view holds the cell of the item that belongs there.
    void expectGridWhole() {
        // Eight rows of 50 px fill the 400 px of the list. At a scroll top of 190 the first row is
        // 190 / 50 = 3, so indexes 10 to 33 are checked, and a ninth row that shows only in part
        // is left out. The model's count caps the range near the end.
        const int firstRow = static_cast<int>(list->GetScrollTop() / 50);
        for (int index = firstRow * 3 + 1; index <= std::min((firstRow + 8) * 3, model->count()); ++index) {
            const Ref<rml::Element> cell = view->getElementAt(index);
            ASSERT_TRUE(cell && cell->IsVisible()) << index;
            ASSERT_EQ(cell->GetInnerText(), model->getItem(index).text());
            ASSERT_EQ(cell->GetOffsetTop(), (index - 1) / 3 * 50) << index;
            ASSERT_EQ(cell->GetOffsetLeft(), (index - 1) % 3 * 100) << index;
        }
    }

    int cellsAt(double x, double y) const {
        int cells = 0;
        for (const Ref<rml::Element>& cell : list->Children()) {
            // Turns a point given relative to the list into one relative to the cell. The lower
            // bounds are inclusive and the upper ones exclusive, so a point on the border of two
            // touching cells counts for one of them only.
            const Vector2f within = list->GetAbsoluteOffset() + Vector2f(x, y) - cell->GetAbsoluteOffset();
            cells += cell->IsVisible() && within.x >= 0 && within.x < cell->GetClientWidth() && within.y >= 0 &&
                     within.y < cell->GetClientHeight();
        }
        return cells;
    }

    /// Every spot in view lies under at least `least` cells, and under no more than one.
    void expectViewTiled(int least = 1) const {
        // The three x values are the middles of the 100 px columns, and a step of 15 px samples
        // even a 20 px row at least once. Passing 0 allows gaps but still fails on overlapping
        // cells.
        for (int y = 5; y < 400; y += 15) {
            for (const int x : {50, 150, 250})
                ASSERT_THAT(cellsAt(x, y), testing::AnyOf(least, 1)) << x << ", " << y;
        }
    }

    // The item must have a cell, since the element is dereferenced without a check.
    double topInView(int index) const { return view->getElementAt(index)->GetAbsoluteTop() - list->GetAbsoluteTop(); }

    // These records are declared before the view and so destroyed after it, which keeps them valid
    // for callbacks that run while the view goes away.
    std::vector<int> formatted;
    std::set<int> live;
    std::function<void(int)> afterFormat;
    TestClient client;
    Screen screen{client};
    Ref<rml::Document> document;
    Ref<rml::Element> list;
    Ref<WatcherModel> model = make<WatcherModel>();
    Ref<LazyView> view;
};

TEST_F(LazyViewTest, AGridScrollsToTheEndAndBackWithFewCells) {
    openGrid(500);
    client.frames(3);
    for (const double direction : {-1, 1}) {
        double before = -1;
        // The loop ends when a drag no longer moves the list. Starting from -1, which no scroll
        // position equals, guarantees a first drag.
        while (std::exchange(before, list->GetScrollTop()) != list->GetScrollTop()) {
            screen.drag("list", {0, direction * 190});
            client.frames(12);
            ASSERT_NO_FATAL_FAILURE(expectGridWhole());
        }
        // 500 items at three to a row make 167 rows, the last one holding two cells. The furthest
        // scroll top is thus 8350 - 400 = 7950.
        EXPECT_EQ(list->GetScrollTop(), direction < 0 ? 167 * 50 - 400 : 0);
    }
    EXPECT_LT(list->GetNumChildren(), 60u);
    document->Close();
    EXPECT_TRUE(live.empty());
}

TEST_F(LazyViewTest, ModelEditsShowInTheNextFrame) {
    openGrid(500);
    client.frames(3);
    const std::function<void()> edits[] = {
        [&] { model->insert(2, 1001); }, [&] { model->insert(1, 1002); }, [&] { model->update(5, 1003); },
        [&] { model->remove(1); },       [&] { model->remove(23); },
    };
    for (const auto& edit : edits) {
        edit();
        client.frame();
        expectGridWhole();
    }
    // The first five frames let work left over from the edits finish. Only the next five are
    // judged: an idle list must not fill cells again.
    formatted.clear();
    client.frames(5);
    formatted.clear();
    client.frames(5);
    EXPECT_TRUE(formatted.empty());
}

TEST_F(LazyViewTest, ScrollToCentresAFarItemAndSkipsThoseBetween) {
    for (const bool grid : {false, true}) {
        grid ? openGrid(500) : openRows(500);
        view->scrollTo(200, {ScrollAlignment::Center, 0.5});
        client.frames(6);
        // A centred cell lies half its height above the middle of the view: 200 - 25 = 175 for a
        // grid cell and 200 - 20 = 180 for a row.
        EXPECT_NEAR(topInView(200), grid ? 175 : 180, 0.01);
        // Items between the start and the target must never be formatted, so the jump may not fill
        // its way down the list.
        EXPECT_THAT(formatted, testing::Each(testing::AnyOf(testing::Lt(50), testing::Gt(160))));

        // Dragging back passes items that the jump skipped. Item 1 must still end exactly at the
        // top, and the limit of 60 drags stops a list that never gets there.
        for (int drags = 0; drags < 60 && list->GetScrollTop() > 0; ++drags) {
            screen.drag("list", {0, 190});
            client.frames(12);
        }
        EXPECT_EQ(topInView(1), 0);
        document->Close();
        formatted.clear();
    }
}

TEST_F(LazyViewTest, RowsFollowTheHeaderEditsAndResizes) {
    openRows(10, "scroll-on-needed=''", "<header style='height: 30px'></header>");
    std::vector<int> seen;
    view->setIndexUpdateCallback([&](int index) { seen.push_back(index); }, 1);
    client.frames(3);
    // The header takes 30 px and row 1 takes 40, so row 2 starts at 70. Header and ten rows need
    // 430 px of the 400, which is why the list scrolls.
    EXPECT_EQ(topInView(2), 70);
    EXPECT_EQ(view->getElementAt(2)->GetClientWidth(), 300);
    EXPECT_THAT(seen, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(list->GetProperty("scroll-mode"), "vertical");

    // Indexes start at 1 and ten rows are present, so 12 lies beyond even the place after the last
    // row. Both edits are refused and change nothing.
    EXPECT_FALSE(view->insert(12, ListItem::Of(1, 99)));
    EXPECT_FALSE(view->remove(0));
    // Removing index 2 four times takes out items 2 to 5, since the later rows move up after each
    // removal. Item 6 then follows item 1.
    for (int i = 0; i < 4; ++i)
        view->remove(2);
    view->insert(1, ListItem::Rml(markup("<div style='height: 25px'></div>")));
    client.frames(2);
    // Resizes the cell's content behind the view's back. The view has to notice the new height in
    // a later frame and move the rows below.
    view->getElementAt(2)->GetFirstChild()->SetProperty("height", 60);
    client.frames(3);
    EXPECT_EQ(view->getElementAt(3)->GetInnerText(), "6");
    // Header 30, inserted row 25 and resized row 60 add up to 115. With five more rows of 40 the
    // content is 315 px high and fits, so scrolling is switched off until shutdown restores it.
    EXPECT_EQ(topInView(3), 115);
    EXPECT_EQ(list->GetProperty("scroll-mode"), "none");
    view->shutdown();
    EXPECT_EQ(list->GetProperty("scroll-mode"), "vertical");
}

TEST_F(LazyViewTest, FormattersMayEditTheListAndCloseTheDocument) {
    openGrid(100);
    // Item 4 removes itself while its own cell is being filled, and item 100 closes the document
    // in the same situation. The view must survive both changes in the middle of a pass.
    afterFormat = [&](int item) {
        if (item == 4)
            model->remove(4);
        else if (item == 100)
            document->Close();
    };
    client.frames(4);
    EXPECT_EQ(model->count(), 99);
    expectGridWhole();
    // With item 4 gone, index 99 holds item 100, so this scroll is what triggers the close. The
    // cell being filled at that moment must be recycled too, or the live set would not end empty.
    view->scrollTo(99);
    client.frames(5);
    EXPECT_TRUE(document->IsUnloaded());
    EXPECT_TRUE(live.empty());
}

TEST_F(LazyViewTest, AHorizontalListPlacesCellsByWidth) {
    open({}, {}, "scroll-mode: horizontal");
    WatchedListOptions settings = options();
    settings.templates = {{"1", document->CreateFragmentFromRML(markup("<div style='width: 120px'></div>"))}};
    view = make<HorizontalLazyView>(list, settings);
    for (int number = 1; number <= 50; ++number)
        model->append(number);
    view->scrollTo(30, {ScrollAlignment::Center, 0.5});
    client.frames(5);
    // 50 cells of 120 px are 6000 px wide. Item 30 is centred at (300 - 120) / 2 = 90, and only
    // two or three cells fit in view, so few may be live.
    EXPECT_EQ(list->GetScrollWidth(), 6000);
    EXPECT_EQ(view->getElementAt(30)->GetAbsoluteLeft() - list->GetAbsoluteLeft(), 90);
    EXPECT_LT(live.size(), 9u);
}

TEST_F(LazyViewTest, AHorizontalListDropsItsHeaderAndTakesPlainCellsWithoutTemplates) {
    open({}, "<header style='width: 50px'></header>", "scroll-mode: horizontal");
    view = make<HorizontalLazyView>(list, WatchedListOptions{.skip_set_static_content = true});
    EXPECT_EQ(list->GetNumChildren(), 0u);
    // These items bring their own markup, so neither a template nor a formatter is needed. The
    // first one starts at 0 because the 50 px header is gone.
    view->setAllItems(Value::list({ListItem::Rml(markup("<div style='width: 120px'>a</div>")),
                                   ListItem::Rml(markup("<div style='width: 120px'>b</div>"))}));
    client.frames(3);
    EXPECT_EQ(view->getElementAt(1)->GetOffsetLeft(), 0);
    EXPECT_EQ(view->getElementAt(2)->GetOffsetLeft(), 120);
    EXPECT_EQ(view->getElementAt(2)->GetInnerText(), "b");
}

TEST_F(LazyViewTest, BookendsReportCombinedIndexesAndOutlastAClear) {
    open({}, "<div><div></div></div>");
    const auto rows = make<BookendModel>(model);
    // Braces without names fill the options in the order of their fields: formatter, recycle
    // callback, model.
    view = make<GridView>(list, WatchedListOptions{options().formatter, options().onRecycle, rows});
    rows->addHeader(1);
    rows->addFooter(8);
    rows->addFooter(9);
    rows->append(5);
    client.frames(2);
    rows->removeFooter(2);
    client.frame();
    // Removing the second footer drops item 9. Headers count first in the combined index, so item
    // 5 is at index 2, and clearing the view takes away just that middle part.
    EXPECT_THAT(live, ElementsAre(1, 5, 8));
    EXPECT_EQ(view->getElementAt(2)->GetInnerText(), "5");
    view->clear();
    client.frames(2);
    EXPECT_THAT(live, ElementsAre(1, 8));
}

TEST_F(LazyViewTest, RepeatOnATableviewBindsOnlyTheCellsInView) {
    open("qd-repeat='t.rows, item, pos'", "<header style='height: 10px'></header>"
                                          "<div><div style='height: 50px' title='{{pos}}:{{item}}'></div></div>");
    const auto rows = make<Watcher>(Value::listOf(std::vector<std::string>(300, "a")));
    const auto holder = make<Watcher>(Value{{"rows", rows}});
    RMLBinding& binding = BindVariant::BindingOf(*document);
    // Binding the same element a second time must replace the first list rather than add another
    // one to it.
    for (int round = 0; round < 2; ++round) {
        binding.bind(list, {{"t", holder}});
        client.frames(4);
    }
    view = binding.getCustomObject(list).as<LazyView>();
    EXPECT_LT(list->GetNumChildren(), 16u);
    // This insertion counts from 0 while the view counts from 1, so the new value appears in cell
    // 2, at 10 px of header plus one row of 50.
    rows->insert(1, "b");
    client.frame();
    EXPECT_EQ(view->getElementAt(2)->GetAttribute("title"), "2:b");
    EXPECT_EQ(topInView(2), 60);

    holder->set("rows", Value::list({"c"}));
    client.frames(2);
    EXPECT_EQ(view->getElementAt(1)->GetAttribute("title"), "1:c");
    // The expected message is announced before the call that causes it. A value that is not a
    // table is refused, and the list keeps the one item it had.
    client.expectLog("t.rows is not a valid table to bind with qd-repeat");
    holder->set("rows", 4);
    EXPECT_EQ(view->getItemCount(), 1);
}

TEST_F(LazyViewTest, AScrollViewPlacesTheCellsAfterEachChange) {
    open();
    // Records the index of each cell as it is placed and a 0 when a pass is finished. As indexes
    // start at 1, the two cannot be confused.
    std::vector<int> calls;
    const auto strip = make<ScrollView>(
        list, [&](ScrollView&, int index) { calls.push_back(index); }, [&](ScrollView&) { calls.push_back(0); });
    strip->addTemplate(
        {markup("<div></div>"), [](rml::Element& cell, const Value& data, int) { cell.SetInnerText(data.text()); }},
        "cell");
    strip->append(ListItem::Of("cell", "b"));
    strip->insert(1, ListItem::Of("cell", "a"));
    EXPECT_THAT(screen.childTexts("list"), ElementsAre("a", "b"));
    client.expectLog("Neither 'rml' nor 'template_id'");
    strip->append(Value::map());
    strip->clear();
    // The first append gives 1, 0 and the insertion, which places both cells anew, gives 1, 2, 0.
    // The item without a template and the clear place no cell and add one 0 each. No frame is run,
    // so this view places its cells at once.
    EXPECT_THAT(calls, ElementsAre(1, 0, 1, 2, 0, 0, 0));
}

TEST_F(LazyViewTest, EditsAboveAndWithinTheViewKeepAScrolledGridWhole) {
    for (const bool jump : {false, true}) {
        SCOPED_TRACE(jump);
        openGrid(500);
        client.frames(3);
        if (jump)
            view->scrollTo(100);
        // Both rounds aim at the row of item 100, which starts at 33 * 50 = 1650. Stepping there
        // row by row lays out all that lies above, while the jump passes over it.
        for (int step = 1; !jump && step <= 33; ++step) {
            list->SetScrollTop(step * 50);
            client.frame();
        }
        client.frames(6);
        // The first three edits fall within the view and the last three above it. One item more or
        // less above shifts the later cells by a column, not by a whole row, so the grid cannot
        // simply be moved up or down.
        const std::function<void()> edits[] = {
            [&] { model->insert(110, 1001); }, [&] { model->remove(105); }, [&] { model->update(108, 1002); },
            [&] { model->insert(1, 1003); },   [&] { model->remove(2); },   [&] { model->remove(50); },
        };
        for (const auto& edit : edits) {
            SCOPED_TRACE(&edit - edits);
            edit();
            client.frame();
            expectViewTiled();
        }
        document->Close();
    }
}

TEST_F(LazyViewTest, AGridOfUnequalCellsFindsItsWayBackAfterAJump) {
    open({}, "<div><div style='width: 100px; height: 50px'></div></div>"
             "<div template_id='title'><div style='width: 300px; height: 20px'></div></div>");
    // Number 0 is a title, and so is each seventh item after it. A title takes a row of 20 px and
    // the six items after it two rows of 50, so seven items are 120 px high and the heights
    // skipped by a jump are not uniform.
    for (int number = 0; number < 400; ++number)
        model->append(number % 7 == 0 ? Value{{"template_id", "title"}} : Value(number));
    view = make<GridView>(list, WatchedListOptions{.model = model});
    view->scrollTo(200);
    client.frames(6);
    for (int drags = 0; drags < 60 && list->GetScrollTop() > 0; ++drags) {
        SCOPED_TRACE(drags);
        screen.drag("list", {0, 190});
        client.frames(12);
        // Gaps are tolerated on the way back, overlaps are not. At the top the view must be
        // covered completely again.
        ASSERT_NO_FATAL_FAILURE(expectViewTiled(0));
    }
    EXPECT_EQ(topInView(1), 0);
    expectViewTiled();
}

TEST_F(LazyViewTest, GridRowsTakeWhatFitsAndAreAsHighAsTheirTallestCell) {
    open({}, "<div template_id='a'><div style='width: 100px; height: 50px'></div></div>"
             "<div template_id='b'><div style='width: 150px; height: 80px'></div></div>"
             "<div template_id='w'><div style='width: 400px; height: 50px'></div></div>");
    for (const char* id : {"b", "b", "w", "a", "a", "a", "a"})
        model->append(Value{{"template_id", id}});
    view = make<GridView>(list, WatchedListOptions{.model = model});
    client.frames(3);
    // Two cells of 150 px fill the first row, whose height is 80. The 400 px cell is wider than
    // the list and gets a row to itself at 80, so the next one starts at 130. It takes three cells
    // of 100 px, and the fourth wraps to 180.
    const std::pair<double, double> places[] = {{0, 0}, {150, 0}, {0, 80}, {0, 130}, {100, 130}, {200, 130}, {0, 180}};
    for (int index = 1; index <= 7; ++index) {
        const Ref<rml::Element> cell = view->getElementAt(index);
        ASSERT_TRUE(cell) << index;
        EXPECT_EQ(std::pair(cell->GetOffsetLeft(), cell->GetOffsetTop()), places[index - 1]) << index;
    }
}

TEST_F(LazyViewTest, CellsTakeTheirMarginsAndBordersSoNeighboursKeepTheirGap) {
    // Rows of 40 px with a 1 px border and margins of 6 above and 4 below take 52 px each; cells of 90 px with
    // margins of 5 px at each side take 100 px, three to a row.
    open({}, "<div template_id='r'><div style='height: 40px; border: 1px #000; margin: 6px 0 4px'></div></div>"
             "<div template_id='c'><div style='width: 90px; height: 50px; margin: 0 5px'></div></div>");
    for (const char* id : {"r", "r", "r", "c", "c", "c", "c"})
        model->append(Value{{"template_id", id}});
    view = make<GridView>(list, WatchedListOptions{.model = model});
    client.frames(3);
    // The offsets exclude the margin: rows start at 0, 52 and 104, and the 6 px above puts the
    // cells at 6, 58 and 110. Three rows end at 156, where the cells without a top margin begin,
    // and the seventh item wraps to 156 + 50 = 206.
    const std::pair<double, double> places[] = {{0, 6}, {0, 58}, {0, 110}, {5, 156}, {105, 156}, {205, 156}, {5, 206}};
    for (int index = 1; index <= 7; ++index) {
        const Ref<rml::Element> cell = view->getElementAt(index);
        ASSERT_TRUE(cell) << index;
        EXPECT_EQ(std::pair(cell->GetOffsetLeft(), cell->GetOffsetTop()), places[index - 1]) << index;
    }
}

TEST_F(LazyViewTest, AnAnimatedScrollEndsOnItsItem) {
    openRows(500);
    client.frames(3);
    view->scrollTo(200, {ScrollAlignment::Center, 0.5, 0.5});
    client.frames(3);
    // The third scroll value makes the move take time, so after three frames the target has no
    // cell yet. It must end where an immediate jump would have put it.
    EXPECT_FALSE(view->getElementAt(200));
    client.frames(90);
    EXPECT_NEAR(topInView(200), 180, 0.01);
}

TEST_F(LazyViewTest, AMissingTemplateEndsTheWindowAndAForcedRefreshRefillsInPlace) {
    openRows(10);
    view->insert(4, ListItem::Of("gone", 0));
    view->insert(1, ListItem::Rml(markup("<div style='height: 40px'>plain</div>")));
    client.frames(3);
    // The plain row inserted at the front moves the item without a template from index 4 to 5.
    // Filling stops there, so index 6 has no cell either although its own template exists.
    EXPECT_TRUE(view->getElementAt(4));
    EXPECT_FALSE(view->getElementAt(5));
    EXPECT_FALSE(view->getElementAt(6));
    const int warnings = client.countLogged("template does not exist for template_id gone");
    EXPECT_GT(warnings, 0);
    // The view tries the missing template again in a later frame, so the warning count keeps
    // growing.
    client.frame();
    EXPECT_GT(client.countLogged("template does not exist for template_id gone"), warnings);

    formatted.clear();
    const Ref<rml::Element> second = view->getElementAt(2);
    // A forced refresh recycles and fills the same elements within the call. Only items 1 to 3
    // reach the formatter, since the plain row has none.
    view->refresh(true);
    EXPECT_EQ(view->getElementAt(2), second);
    EXPECT_THAT(formatted, ElementsAre(1, 2, 3));
    EXPECT_EQ(view->getElementAt(1)->GetInnerText(), "plain");
}

TEST_F(LazyViewTest, AHiddenOrEmptyListWaitsAndItsSpinnerLastsOnePass) {
    const auto hasSpinner = [this] {
        return list->GetFirstChild() && list->GetFirstChild()->GetId() == kLoadingSpinnerId;
    };
    openRows(0);
    client.frames(2);
    EXPECT_EQ(list->GetNumChildren(), 0u);
    list->SetProperty("display", "none");
    for (int number = 1; number <= 50; ++number)
        view->append(ListItem::Of(1, number));
    client.frames(2);
    EXPECT_EQ(list->GetNumChildren(), 0u);

    list->SetProperty("display", "block");
    client.frame();
    EXPECT_TRUE(view->getElementAt(1));
    // The spinner comes with the first pass that fills cells and goes with the next. An empty or
    // hidden list gets neither cells nor spinner.
    EXPECT_TRUE(hasSpinner());
    client.frame();
    EXPECT_FALSE(hasSpinner());

    // Clearing while the scope says closing leaves the scroll position alone; otherwise it returns
    // to 0. Cells are recycled in both cases. The round with false comes last, so the append below
    // meets a list that is not closing.
    for (const bool closing : {true, false}) {
        list->SetScrollTop(500);
        document->GetScope().set("closing"_k, closing);
        view->clear();
        EXPECT_EQ(list->GetScrollTop(), closing ? 500 : 0);
        EXPECT_TRUE(live.empty());
    }
    view->append(ListItem::Of(1, 1));
    client.frame();
    EXPECT_TRUE(hasSpinner());
}

TEST_F(LazyViewTest, CellsStayLiveUpToTheRecycleDistance) {
    const double screenHeight = SceneManager::GetInstance().getUIContext()->GetDimensions().h;
    // The distance is measured in screen heights. A threshold of 0 behaves like a missing one and
    // gives 0.2.
    for (const auto& [attribute, screens] :
         {std::pair("", 0.2), {"recycle-threshold='0'", 0.2}, {"recycle-threshold='2'", 2.0}}) {
        SCOPED_TRACE(attribute);
        openRows(500, attribute);
        client.frames(2);
        // Scrolling in steps shorter than the view gives the items on the way a cell, so that
        // there is something to recycle.
        for (int top = 100; top <= 3000; top += 100) {
            list->SetScrollTop(top);
            client.frame();
        }
        // The first item kept is the last one that ends within the distance above the view.
        const int kept = static_cast<int>(std::floor((3000 - screenHeight * screens) / 40));
        // If item 1 were still within the distance, the next check would pass without any
        // recycling.
        ASSERT_GT(kept, 1);
        EXPECT_EQ(*live.begin(), kept);
        document->Close();
        live.clear();
    }
}

TEST_F(LazyViewTest, NoRecycleKeepsItsCellsUntilMemoryRunsLow) {
    openRows(100, "no-recycle=''");
    client.frames(3);
    list->SetScrollTop(2000);
    client.frames(3);
    EXPECT_TRUE(live.contains(1));
    // Posting takes effect before it returns, as no frame follows. At 2000 px items 51 to 60 are
    // in view, so 55 must keep its cell while the distant item 1 loses it.
    ZRNotificationCenter::GetInstance().post("ApplicationMemoryWarning");
    EXPECT_FALSE(live.contains(1));
    EXPECT_TRUE(live.contains(55));
}

} // namespace
} // namespace veldrane
