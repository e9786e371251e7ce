#pragma once

#include "base/Log.h"
#include "framework/ui/lists/CellData.h"
#include "platform/rml/Document.h"

#include <deque>

namespace veldrane {

class Task;

class TableViewCell {
public:
    TableViewCell(Ref<rml::Element> element, int id) : _element(std::move(element)) { setId(id); }

    /// The row that the cell shows.
    int id() const { return _id; }
    void setId(int id);
    const Ref<rml::Element>& GetElement() const;

private:
    Ref<rml::Element> _element;
    int _id = 0;
};

struct TableViewOptions {
    /// Cells are only ever added, and the table cannot be reloaded.
    bool cache_cells = false;
    /// The first cells are formatted in a task, behind a spinner. Wait for `loaded_cb` before a reload.
    bool async_load = false;
    /// Without `async_load` this runs inside `make`.
    std::function<void()> loaded_cb;
    /// Measures each row when it first shows, and moves the later ones to suit.
    bool auto_fixup_cell_height_and_pos = false;
};

/// A long list in a `tableview` element whose row heights are known beforehand; see docs/lists.md. Rows count from 0.
///
/// A subclass hands out the rows. It is asked for them as soon as its constructor has ended, and the list works for
/// as long as its owner keeps it.
class TableView : public Object {
public:
    static constexpr bool DEBUG_TABLEVIEW = false;

    /// `rml` goes into every new cell. It may be empty when the rows bring their own.
    TableView(Ref<rml::Element> container, Markup rml, int rowCount, TableViewOptions options = {});
    ~TableView() override;

    /// Must be empty from `num_rows` on.
    virtual Ref<CellData> cellForRowAtIndex(int /*index*/) { return {}; }
    /// By default the measured height of the cell markup.
    virtual double cellHeightForRowAtIndex(int /*index*/) { return cell_height; }

    /// Takes a new row count, keeps the scroll position and formats every cell again.
    void reloadData(int rowCount);
    /// Starts again from the top, and calls the loaded callback again.
    void rebuildTable(std::optional<int> rowCount = {});
    /// Asks for all heights again and moves the cells.
    void updateCellPositions();
    /// Empty for a row that no cell shows.
    Ref<rml::Element> getCellAtIndex(int index) const;
    int getRowCount() const { return num_rows; }

    void scrollToTop();
    void scrollToBottom();
    void scrollTo(int index, bool immediately = false);

    /// Runs by itself when the document unloads. The cells stay.
    void cleanUp();

    /// The height that the markup would have as a cell of the container.
    static double generateElementHeight(const Markup& rml, rml::Element& container,
                                        const std::function<void(rml::Element&)>& formatter = {});
    /// How many cells fit side by side, by the percentage width of the markup's root. 0 without such a container.
    static int CalculateCellsPerRow(const Ref<rml::Document>& document, std::string_view containerId,
                                    const Markup& rml);

    template <class... Params> static void Trace(std::string_view format, const Params&... params) {
        if constexpr (DEBUG_TABLEVIEW)
            log::info(format, params...);
    }

protected:
    void init() override;
    /// Shows that an asynchronous build has begun.
    virtual void loadingScreen();

    Ref<rml::Document> document;
    Ref<rml::Element> container_element;
    /// From the top. Their rows are consecutive.
    std::deque<TableViewCell> cells;
    int num_rows;
    /// The height of row 0, which is also the step of the scroll pass.
    double cell_height = 0;

private:
    struct RowExtent {
        double height = 0;
        double position = 0;
        bool fixedUp = false;
    };

    int cellCount() const { return static_cast<int>(cells.size()); }
    /// All zeroes for no row.
    RowExtent rowAt(int index) const;
    double bottomOf(int index) const { return rowAt(index).position + rowAt(index).height; }
    void moveToRow(const TableViewCell& cell) const;
    /// Returns whether the row has an object.
    bool format(TableViewCell cell);

    void _resetValues(int rowCount);
    void _createInitialCells();
    bool _createCell();
    Ref<rml::Element> createCellElement() const;
    int cellsForScreen() const;
    void formatInitialCells(int lastRow);
    void cancelBuild();
    void _tableViewLoaded();
    void _updateScrollHeight();
    void _fixupCellHeight();

    void _positionCell(rml::Event& event);
    void recycleStep(bool up, int steps);
    int _getNextCellIndex(bool top) const;
    bool _recycleTopCell();
    bool _recycleBottomCell();
    void tellRecycled(const TableViewCell& cell);
    void _appendCell(bool force_append);
    bool isReadyToAppend(int row) const;
    void _appendCellAsNeeded();
    void dropSurplusCells();
    void addCellsForNewRows();
    void bringCellsIntoView();

    Markup _cell_rml;
    TableViewOptions _options;
    std::vector<RowExtent> _rows;
    double _cur_scroll_top = 0;
    double _prev_scroll_top = 0;
    int _prev_cell_id = -1;
    bool _stop_update = true;
    /// Changes with each rebuild and the clean-up, so that a pass that a row has overtaken can tell.
    unsigned _build = 0;

    Ref<Task> _task;
    /// The formatting pass's lock. It is shared, since a cancelled task unwinds only later.
    std::shared_ptr<std::optional<rml::LayoutLock>> _async_load_locked_layout;
    Connection _event_listener, _unload_listener;
};

} // namespace veldrane
