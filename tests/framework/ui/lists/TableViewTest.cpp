/*
 * Checks a table that fills a few cells and moves them from row to row as it scrolls, with rows of
 * 100 px in a list 450 px high. The table asks its subclass for the data of a row, and that data
 * writes the row's index into the cell, so a test can tell from text and position whether the
 * right row is in the right place. Rows count from 0. The fixture counts finished loads, and an
 * optional hook lets a test resize cells, advance the clock or throw in the middle of a build.
 */
#include "framework/ui/lists/TableView.h"

#include "base/Errors.h"
#include "platform/app/Clock.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// One object serves all rows of a table, so its counter adds up the recycled cells of the whole
// table.
struct Row final : CellData {
    explicit Row(std::function<void(int, rml::Element&)> hook) : afterFormat(std::move(hook)) {}

    void formatCell(int index, rml::Element& cell) override {
        cell.GetFirstChild()->SetInnerText(std::to_string(index));
        if (afterFormat)
            afterFormat(index, cell);
    }

    void cellRecycled(rml::Element&) override { ++recycled; }

    std::function<void(int, rml::Element&)> afterFormat;
    int recycled = 0;
};

struct Rows final : TableView {
    // The row data is created after the base constructor has run, and a virtual call from that
    // constructor would not reach the override below. Cells can therefore be filled only after
    // construction.
    Rows(Ref<rml::Element> container, int count, TableViewOptions options, std::function<void(int, rml::Element&)> hook)
        : TableView(container, markup("<div style='height: 100px'></div>"), count, options), row(make<Row>(hook)) {}

    // The row count belongs to the base class and changes with a reload. Indexes at or past it
    // yield null.
    Ref<CellData> cellForRowAtIndex(int index) override { return index < num_rows ? row : nullptr; }

    Ref<Row> row;
};

class TableViewTest : public testing::Test {
protected:
    // The load callback is always replaced by the counting one. A second table built in the same
    // test shares the list and the counter with the first.
    void build(int count, TableViewOptions options = {}, std::function<void(int, rml::Element&)> hook = {}) {
        options.loaded_cb = [this] { ++loads; };
        table = make<Rows>(list, count, options, hook);
    }

    void expectRows(int first, int last) {
        for (int row = first; row <= last; ++row) {
            const Ref<rml::Element> cell = table->getCellAtIndex(row);
            ASSERT_TRUE(cell && cell->IsVisible()) << row;
            EXPECT_EQ(cell->GetInnerText(), std::to_string(row));
            EXPECT_EQ(cell->GetOffsetTop(), row * 100);
        }
    }

    // Each of the next members is initialised from the ones before it, so their order matters.
    TestClient client;
    Screen screen{client};
    Ref<rml::Document> document = screen.openMarkup("<tableview id='list' style='height: 450px'></tableview>");
    Ref<rml::Element> list = screen.find("list");
    Ref<Rows> table;
    int loads = 0;
};

TEST_F(TableViewTest, RecyclesAScreenfulOfCellsAndReloads) {
    build(100);
    EXPECT_EQ(loads, 1);
    table->scrollTo(50, true);
    client.frame();
    expectRows(50, 54);
    table->reloadData(90);
    // The expected rows keep their distance to the end: 10000 - 5000 = 5000 px before the reload,
    // and 9000 - 5000 = 4000 after it, where row 40 starts.
    expectRows(40, 44);
    table->scrollToTop();
    client.frame();
    expectRows(0, 4);
    // The list shows at most five rows of 100 px when aligned to a row, and one spare cell makes
    // six.
    EXPECT_EQ(list->GetNumChildren(), 6u);
    table->reloadData(0);
    EXPECT_EQ(list->GetNumChildren(), 0u);
}

TEST_F(TableViewTest, AnEmptyTableIsLoadedOnlyWhenBuiltAtOnce) {
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async);
        loads = 0;
        build(0, {.async_load = async});
        client.frames(2);
        EXPECT_EQ(loads, async ? 0 : 1);
        EXPECT_EQ(list->GetNumChildren(), 0u);
    }
}

TEST_F(TableViewTest, AReloadAddsCellsUpToTheScreenAndOneToSpare) {
    build(2);
    EXPECT_EQ(list->GetNumChildren(), 2u);
    // A count of -1 reloads without changing the number of rows, which stays at 10.
    for (const auto& [rows, cells] : {std::pair(4, 4u), {10, 6u}, {-1, 6u}}) {
        table->reloadData(rows);
        EXPECT_EQ(list->GetNumChildren(), cells) << rows;
    }
    EXPECT_EQ(table->getRowCount(), 10);
    expectRows(0, 5);

    list->SetScrollTop(150);
    client.frame();
    // At 150 px row 0 has left the view, and its cell is used again for row 6. The later reload to
    // three rows drops cells without reporting them as recycled.
    EXPECT_EQ(table->row->recycled, 1);
    expectRows(1, 6);
    EXPECT_FALSE(table->getCellAtIndex(0));
    table->reloadData(3);
    EXPECT_EQ(table->row->recycled, 1);
    expectRows(0, 2);
}

TEST_F(TableViewTest, ATableThatBeganEmptyTakesRows) {
    build(0);
    table->reloadData(30);
    table->scrollToBottom();
    client.frame();
    // 30 rows are 3000 px high, so the bottom is at 2550, where row 25 is the first in view.
    expectRows(25, 29);
}

TEST_F(TableViewTest, ACachedTableOnlyAddsCells) {
    build(10, {.cache_cells = true});
    table->scrollToBottom();
    client.frame();
    // With cached cells a smaller count removes nothing, so all ten rows are still in place.
    table->reloadData(2);
    expectRows(0, 9);
}

TEST_F(TableViewTest, MeasuredHeightsMoveTheLaterRows) {
    build(10, {.auto_fixup_cell_height_and_pos = true},
          [](int index, rml::Element& cell) { cell.GetFirstChild()->SetProperty("height", index == 1 ? 130 : 100); });
    // Row 1 measures 130, so row 2 starts at 100 + 130 = 230, and the whole is 9 * 100 + 130 =
    // 1030 px high.
    EXPECT_EQ(table->getCellAtIndex(2)->GetOffsetTop(), 230);
    EXPECT_EQ(list->GetScrollHeight(), 1030);
}

TEST_F(TableViewTest, ARebuildInTheMiddleOfAnAsynchronousBuildEndsWholeAndUnlocked) {
    // Each filled row costs 0.02 on the clock, which spreads the build over several frames. The
    // layout lock after two frames proves that the rebuild below really interrupts it.
    build(50, {.async_load = true}, [](int, rml::Element&) { platform::Clock::GetInstance().advance(0.02); });
    client.frames(2);
    ASSERT_TRUE(document->IsLayoutLocked());
    table->rebuildTable(20);
    ASSERT_TRUE(client.advanceUntil([&] { return loads > 0; }));
    client.frames(10);
    // Only the rebuild may report a load. The interrupted build must leave neither a report, nor
    // extra cells, nor its layout lock.
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(document->IsLayoutLocked());
    EXPECT_EQ(list->GetNumChildren(), 6u);
    expectRows(0, 5);
}

TEST_F(TableViewTest, ARowThatThrowsLeavesTheLayoutUnlocked) {
    client.expectLog("bad row");
    build(50, {.async_load = true}, [](int index, rml::Element&) {
        if (index == 2)
            throw ScriptError("bad row");
    });
    client.frames(5);
    // The lock taken for the build has to be released when a row throws, and a build that fails
    // this way never counts as loaded.
    EXPECT_FALSE(document->IsLayoutLocked());
    EXPECT_EQ(loads, 0);
}

TEST_F(TableViewTest, CellsPerRowFollowsThePercentageWidth) {
    // 100 / 30 is rounded down to 3. A width of 0 gives one cell per row, and the element used for
    // measuring does not stay in the list.
    EXPECT_EQ(TableView::CalculateCellsPerRow(document, "list", markup("<div style='width: 30%'/>")), 3);
    EXPECT_EQ(TableView::CalculateCellsPerRow(document, "list", markup("<div style='width: 0'/>")), 1);
    EXPECT_EQ(list->GetNumChildren(), 0u);
}

} // namespace
} // namespace veldrane
