/*
 * Builds, fills, measures and recycles the live cells of the list. `_generateCells` grows the
 * window towards the view and gives its items cells, from a pool where one fits; `_recycleCells`
 * shrinks the window again and returns cells to the pools. Both work on the window bounds, the map
 * of live cells and the size records. A cell enters the map before its formatter runs and leaves
 * it before its recycle callback runs, so a callback that edits the list meets an up-to-date map.
 */
#include "base/Errors.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/ui/lists/LazyView.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/SystemTime.h"

namespace veldrane {
namespace {

// Gaps are filled only this close to the view, as a share of its size: within 60 pixels of a view
// of 600.
constexpr double kGapZone = 1.0 / 10;
// What one call of `_createBottoms` or `_createTops` may spend before it leaves further cells to a
// later pass.
constexpr double kCreationSeconds = 0.1;
constexpr double kSlowFormatSeconds = 0.03;
constexpr std::string_view kFormatted = "_formatted";

Ref<rml::Element> takeLast(std::vector<Ref<rml::Element>>& pool) {
    if (pool.empty())
        return {};
    const Ref<rml::Element> last = pool.back();
    pool.pop_back();
    return last;
}

} // namespace

// The pointer survives the coming and going of other cells, but not the recycling of this one.
LazyView::Cell* LazyView::findCell(int index) {
    const auto found = _itemElements.find(index);
    return found == _itemElements.end() ? nullptr : &found->second;
}

// Generating. A formatter may edit the list or end the view, so each loop reads the window anew.

void LazyView::_generateCells() {
    // While the document's layout is locked, `_formatElement` does not measure, so new cells keep
    // `needsMeasuring`.
    const rml::LayoutLock lock(_lockLayout ? _doc : nullptr);
    fillGaps();
    _createBottoms();
    _createTops();
}

// Gives cells to items inside the window that have none, such as those an edit displaced or
// `_createBottoms` skipped. The slack moves only the lower limit, so an item whose estimate lies
// too far on is still reached. An empty window starts at 0 and ends the loop at once.
void LazyView::fillGaps() {
    const Viewport view = viewport();
    const Viewport reach{view.offset + _estimateSlack(), view.size};
    for (int index = _topItemId; index > 0 && index <= _bottomItemId; ++index) {
        if (!findCell(index) && _higherThanBottom(index, reach, kGapZone) && _lowerThanTop(index, view, kGapZone) &&
            _generateElem(index))
            _formatElement(index);
    }
}

void LazyView::_createBottoms() {
    const double start = systemTime();
    const Viewport view = viewport();
    while (!_destroyed && _bottomItemId < getItemCount() && _higherThanBottom(_bottomItemId, view, _buffSize)) {
        // After a long jump the next item may lie wholly before the zone. The window then moves
        // over it without building a cell.
        if (!_lowerThanTop(_bottomItemId + 1, view, _buffSize))
            ++_bottomItemId;
        else if (!_generateLastElem())
            return;
        else if (!_lockLayout)
            _positionPreparedCell(_bottomItemId);
        // Checked after the work, so even a slow cell gets built and the list still advances on
        // each call.
        if (systemTime() - start > kCreationSeconds)
            return;
    }
}

void LazyView::_createTops() {
    const double start = systemTime();
    const Viewport view = viewport();
    // The mirror of `_createBottoms`: items past the far end of the zone join the window without a
    // cell.
    while (_topItemId > 1 && _lowerThanTop(_topItemId, view, _buffSize)) {
        if (!_higherThanBottom(_topItemId - 1, view, _buffSize))
            --_topItemId;
        else if (!_generateFirstElem())
            return;
        if (systemTime() - start > kCreationSeconds)
            return;
    }
}

bool LazyView::_generateLastElem() {
    if (_bottomItemId >= getItemCount() || !_generateElem(_bottomItemId + 1))
        return false;
    // The window takes in the item before the formatter runs, because the formatter may edit the
    // list and those edits rely on the bounds. The first cell sets both bounds, so 0 and 0 become
    // 1 and 1.
    ++_bottomItemId;
    if (_topItemId == 0)
        _topItemId = _bottomItemId;
    _formatElement(_bottomItemId);
    return true;
}

bool LazyView::_generateFirstElem() {
    if (!_generateElem(_topItemId - 1))
        return false;
    _formatElement(--_topItemId);
    return true;
}

// Also succeeds when the item has a cell already. On failure neither the map nor the window has
// changed, and the caller stops there.
bool LazyView::_generateElem(int index) {
    const Value item = getItemAt(index);
    if (_destroyed || item.isAbsent())
        return false;
    Debug("_generateElem %d", index);
    if (!findCell(index)) {
        const Ref<rml::Element> element = _buildElement(item);
        if (!element)
            return false;
        _itemElements[index] = {.element = element, .item = item, .templateId = _getTemplateId(item)};
        // The handler is tied to this index, so `recycle` has to unbind it before the element
        // serves another item.
        element->BindEvent("resize", guard([this, index](rml::Event&) { onCellResized(index); }));
        ++_generatedCount;
    }
    // This item's own offset becomes an estimate too: for item 5, `_topDirtyFrom` is at most 4
    // afterwards.
    markDirtyFrom(index);
    return true;
}

// An item with its own markup first tries the plain pool, where the element is rendered anew. A
// pooled template cell is returned as it was left, since its formatter sets what it shows. An
// unknown template yields no element, which makes `_generateElem` fail.
Ref<rml::Element> LazyView::_buildElement(const Value& item) {
    const std::optional<Markup> rml = ListItem::rml(item);
    if (const Ref<rml::Element> pooled = rml ? takeLast(_recycledElements) : nullptr) {
        _renderer(*pooled, *rml);
        return pooled;
    }
    const std::optional<std::string> templateId = _getTemplateId(item);
    if (!templateId)
        return adoptCell(_createCell(rml.value_or(Markup())));
    if (Ref<rml::Element> pooled = takePooled(*templateId))
        return pooled;
    const auto found = _templates.find(*templateId);
    if (found == _templates.end()) {
        log::warning("template does not exist for template_id %s", *templateId);
        return {};
    }
    return adoptCell(_createCell(found->second.rml));
}

Ref<rml::Element> LazyView::_createCell(const Markup& rml) {
    const Ref<rml::Element> cell = _doc->CreateElement("div");
    _renderer(*cell, rml);
    return cell;
}

Ref<rml::Element> LazyView::takePooled(const std::string& templateId) {
    return takeLast(_recycledTemplateElements[templateId]);
}

Ref<rml::Element> LazyView::adoptCell(const Ref<rml::Element>& element) {
    if (!element)
        return {};
    // Cells are placed by offset, hence the absolute position. The cell stays hidden until
    // `_formatElement` shows it. Pooled elements skip this step because they never left the
    // container.
    element->SetProperty("position", "absolute");
    element->AddClass(rml::Element::kHideClass);
    _container->AppendChild(element);
    return element;
}

// Formatting and measuring

void LazyView::invoke(CellCallback LazyViewTemplate::* callback, const Cell& cell, int index) {
    const auto found = cell.templateId ? _templates.find(*cell.templateId) : _templates.end();
    if (found == _templates.end())
        return;
    // One faulty row must not cost the list its other cells.
    if (const CellCallback call = found->second.*callback)
        protect([&] { call(*cell.element, _getCallbackData(cell.item), index); });
}

void LazyView::_formatElement(int index) {
    if (!findCell(index))
        return;
    const double start = systemTime();
    // A copy, because the formatter may recycle this very cell. The element comparison below then
    // tells whether the index still belongs to it.
    const Cell cell = *findCell(index);
    // A hidden element has no size. The cell gets its place before anything is drawn.
    cell.element->RemoveClass(rml::Element::kHideClass);
    _invokeFormatter(cell, index);
    if (getElementAt(index) != cell.element)
        return;
    if (!_doc->IsLayoutLocked())
        measureCell(index);
    cell.element->SetAttribute(kFormatted, "1");

    const double seconds = systemTime() - start;
    if (seconds > kSlowFormatSeconds && !platform::ApplicationInfo::GetInstance().submissionBuild) {
        log::warning("It takes too long to format <tableview> template(id: %s), costs: %s, please optimize formatting "
                     "cell code of %s",
                     cell.templateId, seconds, _doc->GetSourceURL());
    }
}

void LazyView::reformatCells() {
    // Walks a copy of the map and checks the element before each callback, since the previous one
    // may have removed or replaced the cell.
    for (const auto& [index, cell] : Cells(_itemElements)) {
        if (getElementAt(index) == cell.element)
            _invokeOnRecycle(cell, index);
        if (getElementAt(index) == cell.element)
            _invokeFormatter(cell, index);
    }
}

void LazyView::countInAverage(Dimension& record, std::optional<double> size) {
    // Passes the new size along with the one counted before, so an item weighs in once however
    // often it is measured: going from 40 to 50 sends 50 and 40. An absent size withdraws the
    // item.
    _real_avg_size.update(size, std::exchange(record.counted, size));
}

// The caller must have made sure that the item has both a cell and a record.
void LazyView::_beforeUpdateDimension(int index) {
    countInAverage(*getItemDimension(index), getCellSize(*getElementAt(index)));
}

void LazyView::measureCell(int index) {
    Cell* cell = findCell(index);
    Dimension* record = getItemDimension(index);
    // Inside an invisible container the cell keeps `needsMeasuring`, so that a later measurement
    // is still due.
    if (!cell || !record || !_container->IsElementReallyVisible())
        return;
    cell->needsMeasuring = false;
    const double size = getCellSize(*cell->element);
    const double width = CellWidth(*cell->element);
    if (getDimensionSize(*record) == size && record->width == width)
        return;
    // Comes before the record changes, so an override can still read the old size there.
    _beforeUpdateDimension(index);
    setDimensionSize(*record, size);
    record->width = width;
    markDirtyFrom(index);
}

// Measuring is put off to a task, and the pending flag folds several resize events into one. The
// element goes along because the index may belong to another cell by then.
void LazyView::onCellResized(int index) {
    Cell* cell = findCell(index);
    const Dimension* record = getItemDimension(index);
    if (!cell || !record || cell->remeasurePending)
        return;
    if (getDimensionSize(*record) == getCellSize(*cell->element) && record->width == CellWidth(*cell->element))
        return;
    cell->remeasurePending = true;
    TaskScheduler::GetInstance().spawn(guard([this, index, element = cell->element] { remeasure(index, *element); }));
}

void LazyView::remeasure(int index, const rml::Element& element) {
    Cell* cell = findCell(index);
    if (!cell || cell->element != &element)
        return;
    cell->remeasurePending = false;
    // A cell without extent, as when hidden, must not put a zero into the record and the average.
    if (getElementClientSize(*cell->element) > 0)
        measureCell(index);
    _positionPreparedCell(index);
}

// Recycling

void LazyView::_recycleCells() {
    // Tests the neighbour inside the edge, the exact opposite of the conditions in
    // `_createBottoms` and `_createTops`. Testing the edge itself would drop the cell that they
    // have just added. The last two loops remove cells that an edit or a moved bound has left
    // outside the window.
    const Viewport view = viewport();
    while (_bottomItemId > 0 && !_higherThanBottom(_bottomItemId - 1, view, _recycleThreshold))
        _recycleLastElem();
    while (_topItemId > 0 && _topItemId < _bottomItemId && !_lowerThanTop(_topItemId + 1, view, _recycleThreshold))
        _recycleFirstElem();
    while (!_itemElements.empty() && _itemElements.begin()->first < _topItemId)
        _recycleAtIndex(_itemElements.begin()->first);
    while (!_itemElements.empty() && _itemElements.rbegin()->first > _bottomItemId)
        _recycleAtIndex(_itemElements.rbegin()->first);
}

void LazyView::_recycleFirstElem() {
    const int index = _topItemId++;
    _bottomItemId = std::max(_bottomItemId, _topItemId);
    _recycleAtIndex(index);
}

void LazyView::_recycleLastElem() {
    const int index = _bottomItemId--;
    _topItemId = std::min(_topItemId, _bottomItemId);
    _recycleAtIndex(index);
}

// The entry leaves the map first, so a recycle callback that edits the list cannot recycle the
// same cell twice.
void LazyView::_recycleAtIndex(int index) {
    if (const auto taken = _itemElements.extract(index))
        recycle(taken.mapped(), index);
}

void LazyView::_recycleAll() {
    for (const auto& [index, cell] : std::exchange(_itemElements, {}))
        recycle(cell, index);
}

void LazyView::recycle(const Cell& cell, int index) {
    Debug("_recycleAtIndex %d", index);
    // Runs while the cell is still shown and bound. The element reaches a pool only at the end, so
    // the callback cannot cause it to be handed out midway.
    _invokeOnRecycle(cell, index);
    cell.element->AddClass(rml::Element::kHideClass);
    cell.element->UnbindEvent("resize");
    cell.element->SetAttribute(kFormatted, "0");
    (cell.templateId ? _recycledTemplateElements[*cell.templateId] : _recycledElements).push_back(cell.element);
}

} // namespace veldrane
