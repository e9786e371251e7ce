/*
 * Shows the rows of a long table through a short list of cells, both while its container scrolls
 * and when its row count changes. A scroll event leads to _positionCell, which works off the
 * distance in steps of one cell height; a step may move a cell from one end of the list to the
 * other or, with cached cells, append one. Recycling keeps the ids in the list consecutive, so its
 * two ends are enough to find the next row. reloadData resizes the list, shifts it towards the
 * visible rows and formats it again, with _stop_update set so that scroll events are ignored
 * meanwhile.
 */
#include "base/Numbers.h"
#include "framework/ui/lists/TableView.h"
#include "platform/app/Clock.h"
#include "platform/rml/Scroller.h"

#include <cmath>

namespace veldrane {

// The scroll pass

void TableView::_positionCell(rml::Event& event) {
    // A height of zero means that nothing has been measured yet, and the step count below divides
    // by it.
    if (_stop_update || cell_height == 0)
        return;
    event.StopPropagation();
    _cur_scroll_top = container_element->GetScrollTop();
    if (_cur_scroll_top == _prev_scroll_top)
        return;
    // If _build changes during the loop, the pass ends early and _prev_scroll_top keeps its old
    // value, so the next event measures from there.
    const unsigned build = _build;
    const bool up = _cur_scroll_top < _prev_scroll_top;
    // Rounded up so that part of a cell counts as a step: from 100 to 350 with cells of 100 is
    // 2.5, which gives 3 steps.
    const int steps = toInt(std::ceil(std::abs(_cur_scroll_top - _prev_scroll_top) / cell_height));
    {
        const rml::LayoutLock lock(document);
        for (int step = 0; step < steps && build == _build; ++step) {
            // Cached cells keep their rows, so scrolling up has nothing to do and scrolling down
            // can only add cells.
            if (_options.cache_cells) {
                if (!up)
                    _appendCell(false);
            } else if (cells.empty()) {
                return;
            } else {
                recycleStep(up, steps);
            }
        }
        if (build != _build)
            return;
        if (!up)
            _appendCellAsNeeded();
    }
    _fixupCellHeight();
    _prev_scroll_top = _cur_scroll_top;
}

// Moves at most one cell. Scrolling down tests whether the front cell has left the view and aims
// for the row after the back one; scrolling up does the reverse. The step count is used for the
// trace alone.
void TableView::recycleStep(bool up, int steps) {
    const double client = container_element->GetClientHeight();
    // Held to the last row, so that a cell id past the row count does not reach rowAt.
    const int edge = std::min((up ? cells.back() : cells.front()).id(), num_rows - 1);
    Trace("s_index: %i, top: %d vs sch: %d vs ch: %d, cells_to_rec: %s", edge, _cur_scroll_top,
          container_element->GetScrollHeight(), client, steps);
    Trace("Scroll up: %s, pos_at_index[%s]: %s", up, edge, rowAt(edge).position);
    const bool outOfView = up ? _cur_scroll_top + client < rowAt(edge).position : _cur_scroll_top > bottomOf(edge);
    const int target = _getNextCellIndex(!up);
    if (!outOfView || target == _prev_cell_id)
        return;

    Trace("trying to show cell: %d", target);
    // Fetched before a cell moves, so that a row without data leaves the list as it is.
    const Ref<CellData> row = cellForRowAtIndex(target);
    if (!row)
        return;
    _prev_cell_id = target;
    if (!(up ? _recycleBottomCell() : _recycleTopCell()))
        return;
    if (const Ref<rml::Element> element = getCellAtIndex(target))
        row->formatCell(target, *element);
}

// The flag names the cell that is to move, not the side on which the new row lies: with cells 3 to
// 8, true gives 9 and false gives 2. The result for true can equal num_rows, which is no row.
int TableView::_getNextCellIndex(bool top) const {
    if (cells.empty())
        return 0;
    return top ? cells.back().id() + 1 : std::max(cells.front().id() - 1, 0);
}

void TableView::tellRecycled(const TableViewCell& cell) {
    if (const Ref<CellData> row = cellForRowAtIndex(cell.id()))
        row->cellRecycled(*Ref(cell.GetElement()));
}

// Turns the front cell into the row after the back one. The old row is told first, while the cell
// still carries its id.
bool TableView::_recycleTopCell() {
    if (cell_height != 0 && !cells.empty())
        tellRecycled(cells.front());
    // The row may have reloaded the table.
    const int row = _getNextCellIndex(true);
    if (cell_height == 0 || cells.empty() || row >= num_rows)
        return false;
    cells.push_back(cells.front());
    cells.pop_front();
    Trace("recycling top cell: %s, new id: %d", cells.back().GetElement()->GetId(), row);
    cells.back().setId(row);
    moveToRow(cells.back());
    return true;
}

bool TableView::_recycleBottomCell() {
    if (cell_height == 0 || cells.empty())
        return false;
    if (cells.front().id() == 0) {
        Trace("cant reycle  bottom cell: %s, because it's currently in the cell list", 0);
        return false;
    }
    tellRecycled(cells.back());
    // Tested again because telling the row runs its own code, which may have changed the list.
    if (cells.empty() || cells.front().id() == 0)
        return false;
    // Taken before the cell moves, since afterwards the front of the list is the moved cell
    // itself.
    const int row = _getNextCellIndex(false);
    cells.push_front(cells.back());
    cells.pop_back();
    Trace("recycling bottom cell: %s, new id: %d", cells.front().GetElement()->GetId(), row);
    cells.front().setId(row);
    moveToRow(cells.front());
    return true;
}

// Walks back from the row before this one until the heights fill the view, then asks whether the
// scroll offset is past the row above those. With rows of 100 and a view of 250, row 10 is covered
// by rows 9, 8 and 7, so the offset must be past the bottom of row 6.
bool TableView::isReadyToAppend(int row) const {
    const double client = container_element->GetClientHeight();
    int reference = row - 1;
    for (double covered = 0; reference >= 0 && covered < client; --reference)
        covered += rowAt(reference).height;
    return container_element->GetScrollTop() > bottomOf(std::max(reference, 0));
}

// Forcing skips both the _stop_update test and the position test, which is how reloadData can add
// cells while updates are stopped.
void TableView::_appendCell(bool force_append) {
    const int row = _getNextCellIndex(true);
    if (!force_append && (_stop_update || !isReadyToAppend(row)))
        return;
    const Ref<CellData> data = cellForRowAtIndex(row);
    if (!data)
        return;
    const TableViewCell cell = cells.emplace_back(createCellElement(), row);
    moveToRow(cell);
    // Once each row has its cached cell, there is nothing left for a scroll pass to do.
    if (_options.cache_cells && cellCount() >= num_rows)
        _stop_update = true;
    data->formatCell(row, *cell.GetElement());
    Trace("appending cell: %i", row);
}

void TableView::_appendCellAsNeeded() {
    if (cells.empty())
        return;
    // Ends up as the distance from the top of the view to the bottom of the last cell. A front row
    // at 300, an offset of 340 and five cells of 100 give 460, so a view of 480 gets one more
    // cell.
    double covered = rowAt(cells.front().id()).position - _cur_scroll_top;
    for (const TableViewCell& cell : cells)
        covered += rowAt(cell.id()).height;
    const int row = _getNextCellIndex(true);
    if (covered >= container_element->GetClientHeight() || row >= num_rows)
        return;
    _appendCell(true);
    Trace("_appendCellAsNeeded - creating a new cell because this tableview does not have enough cells to display all "
          "content: new cell id: %s, toatl rows: %s, total cell cnt:%s",
          row, num_rows, cellCount());
}

// Reloading

void TableView::reloadData(int rowCount) {
    if (_options.cache_cells || rowCount < 0)
        return;
    // Keeps the table alive to the end of the call, even if a row's code drops the last other
    // reference.
    const Ref<TableView> alive(this);
    const platform::Clock& clock = platform::Clock::GetInstance();
    const double start = clock.getSystemTime();
    Trace("reloading data: %d", rowCount);
    _stop_update = true;

    // Both are read now, since the element clamps its offset to a new height.
    const double oldHeight = std::floor(container_element->GetScrollHeight());
    const double oldTop = std::floor(container_element->GetScrollTop());
    const int oldCount = std::exchange(num_rows, rowCount);
    if (cell_height == 0 && rowCount > 0) {
        // A table that began empty has measured nothing.
        cell_height = generateElementHeight(_cell_rml, *container_element);
        // The height generated from the template is replaced at once by the one reported for row
        // 0.
        cell_height = cellHeightForRowAtIndex(0);
    }
    _updateScrollHeight();
    dropSurplusCells();
    if (rowCount > oldCount)
        addCellsForNewRows();
    Trace("reload num %d vs prev %d", rowCount, oldCount);
    if (rowCount < oldCount) {
        // Moves the offset up by the height that was lost: going from 2000 to 1500 at offset 1200
        // gives 700.
        container_element->SetScrollTop(oldTop -
                                        std::abs(oldHeight - std::floor(container_element->GetScrollHeight())));
        // Old ids may lie past the new last row. Since surplus cells are already gone, counting
        // from 0 keeps each id below num_rows; the cells are then shifted to the visible rows.
        for (int row = 0; TableViewCell & cell : cells)
            cell.setId(row++);
    }

    bringCellsIntoView();
    // Goes by place and reads the size each round, so the loop holds no iterator while rows are
    // formatted.
    for (std::size_t place = 0; place < cells.size(); ++place) {
        Trace("formatting cell, :%d", cells[place].id());
        moveToRow(cells[place]);
        format(cells[place]);
    }
    Trace("TableView Profile: reloadData - time:%s, cells:%s", clock.getSystemTime() - start, cellCount());
    _stop_update = false;
}

void TableView::dropSurplusCells() {
    while (cellCount() > num_rows) {
        Trace("remove row: %d", cellCount());
        cells.back().GetElement()->RemoveFromParent();
        cells.pop_back();
    }
}

// Counts the rows that start within the view when it is at the top, then adds cells up to that
// count. A view of 250 with rows of 100 has starts at 0, 100 and 200, so the capacity is 3.
void TableView::addCellsForNewRows() {
    const double client = container_element->GetClientHeight();
    int capacity = 0;
    for (double top = 0; capacity < num_rows && top <= client; ++capacity)
        top += rowAt(capacity).height;
    // The number of rounds is limited as well, because _appendCell adds nothing for a row without
    // data and the cell count alone might never reach the capacity.
    for (int round = 1, newRows = num_rows - cellCount(); round <= newRows && cellCount() < capacity; ++round) {
        Trace("creating new cell %d, because current cell cnt is less than max visible cells: %d", round, capacity);
        _appendCell(true);
    }
    if (cellCount() == capacity && container_element->GetScrollHeight() >= client) {
        Trace("adding a buffer cell because total number of cells fills up the screen, so we will now need a buffer to "
              "cell maintain smooth scrolling");
        _appendCell(true);
    }
}

// Widens the range of ids held by the cells to the rows that start inside the view, then recycles
// once for each row of difference. Cells 0 to 5 with rows 7 to 11 in view make six moves and end
// as 6 to 11.
void TableView::bringCellsIntoView() {
    if (cells.empty())
        return;
    const double top = std::floor(container_element->GetScrollTop());
    const double bottom = top + std::floor(container_element->GetClientHeight());
    const int first = cells.front().id(), last = cells.back().id();
    int low = first, high = last;
    for (int row = 0; row < num_rows && rowAt(row).position <= bottom; ++row) {
        if (rowAt(row).position < top)
            continue;
        Trace("newly visible cells: %d", row);
        low = std::min(low, row);
        high = std::max(high, row);
    }
    if (high > last) {
        Trace("(high) diff is: %d, high: %d vs id: %d", high - last, high, last);
        for (int row = last; row < high; ++row)
            _recycleTopCell();
    } else if (low < first) {
        Trace("(low) diff is: %d, low: %d vs id: %d", first - low, low, first);
        for (int row = first; row > low; --row)
            _recycleBottomCell();
    }
}

// Scrolling

void TableView::scrollToTop() {
    Trace("called scroll to top");
    container_element->SetScrollTop(0);
}

void TableView::scrollToBottom() {
    Trace("called scroll to bottom");
    // The full content height lies beyond the last offset that can be reached; the element clamps
    // it.
    container_element->SetScrollTop(container_element->GetScrollHeight());
}

void TableView::scrollTo(int index, bool immediately) {
    // An index outside the rows is ignored. The scroller's flag has the opposite sense of
    // `immediately`, hence the negation.
    if (index >= 0 && index < std::ssize(_rows))
        container_element->GetScroller().ScrollTo({0, rowAt(index).position}, !immediately);
}

} // namespace veldrane
