/*
 * Builds the first cells of a long list and keeps the height and position of each row in `_rows`,
 * though only about a screenful get a cell. `init()` and `rebuildTable()` both go through
 * `_createInitialCells()`: it makes hidden cells, formats them at once or in a task, and ends in
 * `_tableViewLoaded()`, which shows them. Rows come from virtual methods that may rebuild or drop
 * the table, so a formatting pass stops when `_build` is no longer the number it began with.
 * `_stop_update` stays set until the cells are shown.
 */
#include "framework/ui/lists/TableView.h"

#include "base/Numbers.h"
#include "base/ScopeExit.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/ui/documents/RocketUtils.h"
#include "platform/app/Clock.h"

#include <cmath>

namespace veldrane {
namespace {

Ref<rml::Element> appendDiv(rml::Element& container, const Markup& rml) {
    const Ref<rml::Element> element = container.GetOwnerDocument()->CreateElement("div");
    element->SetInnerRML(rml);
    container.AppendChild(element);
    return element;
}

Ref<rml::Element> appendCellElement(rml::Element& container, const Markup& rml) {
    const Ref<rml::Element> element = appendDiv(container, rml);
    // Takes the cell out of the flow, so that its "top" alone decides its height in the list.
    element->SetProperty("position", "absolute");
    return element;
}

/// Tables are often built while a page loads, which is under a layout lock.
double measuredHeight(rml::Element& element) {
    element.UpdateLayout();
    return element.GetClientHeight();
}

} // namespace

void TableViewCell::setId(int id) {
    _id = id;
    if (_element)
        _element->SetId("cell_id_" + std::to_string(id));
}

const Ref<rml::Element>& TableViewCell::GetElement() const {
    if (!_element)
        TableView::Trace("WARNING: TableView cell is returning a nil cell");
    return _element;
}

// Members are initialised in the order of their declaration, so `document` is read from
// `container` before that is moved away. Swapping the two declarations would break this.
TableView::TableView(Ref<rml::Element> container, Markup rml, int rowCount, TableViewOptions options)
    : document(container->GetOwnerDocument()), container_element(std::move(container)), num_rows(rowCount),
      _cell_rml(std::move(rml)), _options(std::move(options)) {}

TableView::~TableView() {
    cleanUp();
}

void TableView::init() {
    Trace("NUM ROWS: %i", num_rows);
    // Before the cells, so that a loaded callback that cleans up has the last word.
    if (document) {
        _event_listener = container_element->AddEventListener(
            "update", guard([this](rml::Event& event) { _positionCell(event); }), rml::Phase::Capture);
        _unload_listener = document->AddUnloadListener(guard([this] { cleanUp(); }));
    }
    _createInitialCells();
}

void TableView::cleanUp() {
    Trace("cleanup tableview");
    _event_listener.disconnect();
    _unload_listener.disconnect();
    cancelBuild();
    _stop_update = true;
    // The member is already null when the callback and its captures are destroyed at the end of
    // the scope.
    const auto dropped = std::exchange(_options.loaded_cb, nullptr);
}

void TableView::cancelBuild() {
    // A formatting pass that is under way compares this number after each row and stops.
    ++_build;
    if (_async_load_locked_layout)
        _async_load_locked_layout->reset();
    if (const Ref<Task> task = std::exchange(_task, nullptr)) {
        // Observers go first, or the cancelled task could still report its end to
        // `_tableViewLoaded()`.
        task->removeAllObservers();
        task->cancel();
    }
}

void TableView::rebuildTable(std::optional<int> rowCount) {
    const Ref<TableView> alive(this);
    Trace("rebuilding table");
    // Has to come before `cancelBuild()`, which empties `_task`.
    if (_task)
        hideLoadingSpinner(container_element);
    cancelBuild();
    _resetValues(rowCount.value_or(num_rows));
    _createInitialCells();
}

void TableView::_resetValues(int rowCount) {
    cells.clear();
    _rows.clear();
    num_rows = rowCount;
    // A `cell_height` of 0 makes `_createCell()` measure the markup again.
    cell_height = _cur_scroll_top = _prev_scroll_top = 0;
    _prev_cell_id = -1;
    _stop_update = true;
}

void TableView::loadingScreen() {
    showLoadingSpinner(container_element);
}

// The first cells

void TableView::_createInitialCells() {
    const platform::Clock& clock = platform::Clock::GetInstance();
    const double start = clock.getSystemTime();
    container_element->SetScrollTop(0);
    container_element->RemoveAllChildren();
    if (_options.async_load)
        loadingScreen();
    if (!cellForRowAtIndex(0)) {
        container_element->SetScrollHeight(0);
        return _tableViewLoaded();
    }
    // The first cell is made before the scroll height is worked out, because the default row
    // height is the one measured from it.
    if (!_createCell())
        return;
    _updateScrollHeight();

    // The number of cells that fill the screen is used as the index of the last row, which gives
    // one cell to spare: 4 asks for rows 0 to 4, as far as they exist.
    const int lastRow = cellsForScreen();
    Trace("Creating cells: %d, height: %f", lastRow + 1, container_element->GetClientHeight());
    {
        const rml::LayoutLock lock(document);
        while (cellCount() <= lastRow && cellForRowAtIndex(cellCount()))
            _createCell();
    }
    document->UpdateLayout();

    if (_options.async_load) {
        _task = TaskScheduler::GetInstance().spawn([this, lastRow] { formatInitialCells(lastRow); });
        // Waits for the end of the task, since `_tableViewLoaded()` goes by its final status.
        const auto onEnd = guard([this, &clock, start](Task&) {
            _tableViewLoaded();
            Trace("TableView Profile: createInitialCells(async) - time:%s, cells:%s", clock.getSystemTime() - start,
                  cellCount());
        });
        _task->addObserver(onEnd).keep();
        return;
    }
    // A row may rebuild the table while it is formatted. The inner build has then reported itself
    // as loaded, and the changed number keeps this one from doing so again.
    const unsigned build = _build;
    formatInitialCells(lastRow);
    if (build == _build)
        _tableViewLoaded();
    Trace("TableView Profile: createInitialCells - time:%s, cells:%s", clock.getSystemTime() - start, cellCount());
}

Ref<rml::Element> TableView::createCellElement() const {
    return appendCellElement(*container_element, _cell_rml);
}

bool TableView::_createCell() {
    if (!document) {
        Trace("\nFailed to create cell: %s, %s, %s", document, container_element, _cell_rml.str());
        return false;
    }
    const Ref<rml::Element> element = createCellElement();
    element->SetProperty("visibility", "hidden");
    // Measured once, from the first cell. The next statement lets an override for row 0 replace
    // the value, while the default returns it unchanged.
    if (cell_height == 0)
        cell_height = measuredHeight(*element);
    cell_height = cellHeightForRowAtIndex(0);

    double top = 0;
    // Asks for the heights instead of reading `_rows`, which is still empty when the first cell is
    // made. With heights 40, 30 and 30 the third cell starts at 70.
    for (int row = 0; row < cellCount(); ++row)
        top += cellHeightForRowAtIndex(row);
    element->SetProperty("top", numberToText(top) + "px");
    cells.emplace_back(element, cellCount());
    if constexpr (DEBUG_TABLEVIEW) {
        Trace("creating cell %d with pos: %d, abs top: %d, height: %d", cellCount(), top, element->GetAbsoluteTop(),
              element->GetClientHeight());
    }
    return true;
}

int TableView::cellsForScreen() const {
    const double client = container_element->GetClientHeight();
    const double total = container_element->GetScrollHeight();
    int filling = 0;
    double filled = 0;
    for (int row = 0; row < num_rows && filling == 0; ++row) {
        filled += rowAt(row).height;
        if (filled >= client)
            filling = row + 1;
    }
    // The larger of two counts is used. For a client height of 100 and 20 rows of 30, the estimate
    // is 100 * 20 / 600, or 3.3, but it takes 4 rows to fill the screen. If the first row is 100
    // high and the other 19 are 10, one row fills it, but the estimate of 6.9 allows for the short
    // rows that scroll in. Without a scroll height, all rows count.
    const double estimate = total > 0 ? client * num_rows / total : num_rows;
    return std::min(std::max(toInt(estimate), filling), num_rows);
}

/// As a task this does not keep the table alive while it waits: a table that goes cancels it.
void TableView::formatInitialCells(int lastRow) {
    // Copied, since the table may be gone by the time `yieldIf()` is called.
    const bool async = _options.async_load;
    const unsigned build = _build;
    const auto lock = std::make_shared<std::optional<rml::LayoutLock>>(std::in_place, document);
    // Captures only the local pointer, so the lock is also released when the pass unwinds after
    // the table has gone.
    const ScopeExit unlock([&lock] { lock->reset(); });
    _async_load_locked_layout = lock;

    const Weak<TableView> self(this);
    // The order matters: `_build` may be read only once the weak reference shows that the table
    // still exists.
    const auto isCurrent = [&] { return !self.expired() && _build == build; };
    for (int row = 0; isCurrent() && row <= lastRow && row < cellCount(); ++row) {
        if (!format(cells[static_cast<std::size_t>(row)]))
            break;
        TaskScheduler::GetInstance().yieldIf(async);
    }
    // Released before the fix-up, which has to measure the formatted cells.
    lock->reset();
    if (isCurrent())
        _fixupCellHeight();
}

// Takes the cell by value, because `formatCell()` may rebuild the table and clear `cells`, which
// would leave a reference dangling.
bool TableView::format(TableViewCell cell) {
    const Ref<TableView> alive(this);
    const Ref<CellData> row = cellForRowAtIndex(cell.id());
    if (row)
        row->formatCell(cell.id(), *cell.GetElement());
    return bool(row);
}

void TableView::_tableViewLoaded() {
    Trace("TableView Loaded!");
    hideLoadingSpinner(container_element);
    const Ref<Task> task = std::exchange(_task, nullptr);
    if (task)
        Trace("Task Status: %s", static_cast<int>(task->status()));
    // A task that ended in any other way than completion leaves the cells hidden and updates
    // stopped.
    if (_options.async_load && (!task || task->status() != kTaskStatusComplete))
        return;
    {
        const rml::LayoutLock lock(document);
        for (const TableViewCell& cell : cells)
            cell.GetElement()->SetProperty("visibility", "visible");
    }
    _stop_update = false;
    // The callback is copied because it may call `cleanUp()`, which empties the member. It runs
    // after `_stop_update` is reset, so that a clean-up inside it is not undone.
    if (const std::function<void()> loaded = _options.loaded_cb)
        loaded();
}

// Heights and positions

TableView::RowExtent TableView::rowAt(int index) const {
    return index >= 0 && index < std::ssize(_rows) ? _rows[static_cast<std::size_t>(index)] : RowExtent();
}

void TableView::moveToRow(const TableViewCell& cell) const {
    cell.GetElement()->SetProperty("top", numberToText(rowAt(cell.id()).position) + "px");
}

void TableView::_updateScrollHeight() {
    // This also drops measured heights and the `fixedUp` marks, so a later fix-up measures the
    // rows again.
    _rows.clear();
    double total = 0;
    for (int row = 0; row < num_rows; ++row) {
        const double height = cellHeightForRowAtIndex(row);
        // Only the stored position is rounded down, not the running total, so fractions do not get
        // lost: three rows of 10.5 start at 0, 10 and 21, and the total is 31.5.
        _rows.push_back({.height = height, .position = std::floor(total)});
        Trace("updating scroll height (cell:%s): %s, height: %s", row, total, height);
        total += height;
    }
    Trace("New scroll height: %d vs prev: %d, client: %d", total, container_element->GetScrollHeight(),
          container_element->GetClientHeight());
    container_element->SetScrollHeight(total);
}

void TableView::updateCellPositions() {
    _stop_update = true;
    _updateScrollHeight();
    for (const TableViewCell& cell : cells) {
        // A cell whose row has no object any more stays where it is.
        if (cellForRowAtIndex(cell.id()))
            moveToRow(cell);
    }
    _stop_update = false;
}

void TableView::_fixupCellHeight() {
    if (!_options.auto_fixup_cell_height_and_pos || num_rows <= 0)
        return;
    const double startTotal = container_element->GetScrollHeight();
    double total = startTotal;
    int firstMeasured = num_rows;
    bool changed = false;
    for (const TableViewCell& cell : cells) {
        if (cell.id() >= std::ssize(_rows))
            continue;
        RowExtent& row = _rows[static_cast<std::size_t>(cell.id())];
        // Marks the row before the test below, so a row that opts out is not asked again either.
        if (std::exchange(row.fixedUp, true))
            continue;
        if (const Ref<CellData> data = cellForRowAtIndex(cell.id()); data && data->ignore_cell_height_fixup)
            continue;
        const double height = std::max(measuredHeight(*cell.GetElement()), 0.0);
        firstMeasured = std::min(firstMeasured, cell.id());
        changed = changed || height != row.height;
        // Adds only the difference: if a row grows from 30 to 45, a total of 600 becomes 615.
        total += height - std::exchange(row.height, height);
    }
    if (!changed)
        return;

    // Goes upwards, since each position builds on the corrected one before it. Row 0 keeps its
    // place. Heights of 30, 45 and 30 give the positions 0, 30 and 75.
    for (int row = std::max(firstMeasured, 1); row < std::ssize(_rows); ++row)
        _rows[static_cast<std::size_t>(row)].position = bottomOf(row - 1);
    // Taken only now that measuring is over, so that the moves share one lock.
    const rml::LayoutLock lock(document);
    container_element->SetScrollHeight(total);
    for (const TableViewCell& cell : cells) {
        if (cell.id() >= firstMeasured)
            moveToRow(cell);
    }
    Trace("CELL HEIGHT FIXUP - adjusted height from %d to %d", startTotal, total);
}

Ref<rml::Element> TableView::getCellAtIndex(int index) const {
    for (const TableViewCell& cell : cells) {
        if (cell.id() == index)
            return cell.GetElement();
    }
    return {};
}

// Measuring

double TableView::generateElementHeight(const Markup& rml, rml::Element& container,
                                        const std::function<void(rml::Element&)>& formatter) {
    Trace("Generating element height");
    const Ref<rml::Element> sample = appendCellElement(container, rml);
    // Removes the sample even if the formatter throws.
    const ScopeExit remove([&] { sample->RemoveFromParent(); });
    // Runs before the measuring, since the content it fills in can change the height.
    if (formatter)
        formatter(*sample);
    const double height = measuredHeight(*sample);
    Trace("Generated element height: %s", height);
    return height;
}

int TableView::CalculateCellsPerRow(const Ref<rml::Document>& document, std::string_view containerId,
                                    const Markup& rml) {
    const Ref<rml::Element> container = document ? document->GetElementById(containerId) : nullptr;
    if (!container || rml.empty())
        return 0;
    const Ref<rml::Element> sample = appendDiv(*container, rml);
    sample->UpdateLayout();
    // The width is read from the markup's root, which is the first child of the added div.
    const double percent = sample->GetFirstChild() ? sample->GetFirstChild()->GetNumberProperty("width") : 0;
    sample->RemoveFromParent();
    if (percent != 0)
        return toInt(std::floor(100 / percent));
    log::warning("Engine returned a table cell width of 0");
    return 1;
}

} // namespace veldrane
