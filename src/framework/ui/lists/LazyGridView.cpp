/*
 * Places cells of differing width in rows by chaining records: a cell takes its left and top from
 * a neighbour. `_positionPreparedCell` picks the direction. Downward builds on the item before,
 * while upward packs rows against the right edge, then aligns them to the left and corrects the
 * estimated tops. Positions are written to the `Dimension` records first, and `show` copies them
 * to the elements. Row heights and, once the last item is placed, the scroll size come from those
 * records.
 */
#include "framework/ui/lists/LazyGridView.h"

namespace veldrane {
namespace {

/// Three cells of a third each must fit, whatever the rounding.
constexpr double kRoundingError = 1e-3;

} // namespace

std::optional<double> LazyGridView::topOf(int index) const {
    const Dimension* record = getItemDimension(index);
    return record ? record->top : std::nullopt;
}

void LazyGridView::_positionPreparedCell(int index) {
    if (_destroyed || _topItemId <= 0 || index > getItemCount())
        return;
    const int first = _topItemId;
    const int last = std::max(_bottomItemId, index);
    if (_topDirtyFrom >= last)
        return;
    const double width = _container->GetClientWidth();
    // Upward only when the last item can serve as anchor and nothing is known above the first.
    // With items 41 to 60 in the window, a top for 40 means downward, and so does a missing top
    // for 60.
    if (first == 1 || topOf(first - 1) || !topOf(last))
        placeDownward(first, last, width);
    else
        placeUpward(first, last, width);
}

void LazyGridView::placeDownward(int first, int last, double width) {
    for (int index = first; index <= last; ++index) {
        place(index, Direction::Downward, width);
        show(index);
    }
}

void LazyGridView::placeUpward(int first, int last, double width) {
    for (int index = last - 1; index >= first; --index) {
        if (place(index, Direction::Upward, width))
            placeDownward(index + 1, last, width);
    }
    align_from_left(first, last);
    _adjustItemTop(first, kAvgDiffThreshold);
    // Shown last, since the alignment and the shift above still change the records.
    for (int index = first; index <= last; ++index)
        show(index);
}

bool LazyGridView::place(int index, Direction direction, double width) {
    Dimension* record = getItemDimension(index);
    if (!record) {
        log::warning("No item at index %s", index);
        return false;
    }
    // A cell that has no client width at the moment must not overwrite a known width.
    if (const Cell* cell = findCell(index); cell && !cell->needsMeasuring && cell->element->GetClientWidth() > 0)
        record->width = CellWidth(*cell->element);
    if (index == 1) {
        record->top = _staticContentSize;
        record->left = 0;
        return false;
    }

    const int neighbourIndex = direction == Direction::Downward ? index - 1 : index + 1;
    const Dimension* neighbour = getItemDimension(neighbourIndex);
    if (!neighbour)
        log::warning("No item at index %s or %s", index, neighbourIndex);
    else if (record->width && direction == Direction::Upward)
        return placeBefore(index, *record, *neighbour, width);
    else if (record->width)
        placeAfter(index, *record, *neighbour, width);
    return false;
}

void LazyGridView::placeAfter(int index, Dimension& record, const Dimension& previous, double width) const {
    // The first cell placed upward keeps its column, or every cell on screen would jump sideways.
    if (!previous.top && record.top && record.left && index <= _topDirtyFrom)
        return;
    const double rowTop = previous.top ? *previous.top : _calcItemTop(index);
    const double rowEnd = previous.left.value_or(0) + previous.width.value_or(0);
    // In a width of 300, a cell of 100 after one that ends at 200 just fits. After one that ends
    // at 250 it wraps to left 0, and its top grows by the tallest height in the row above.
    const bool fits = rowEnd + *record.width <= width + kRoundingError;
    record.left = fits ? rowEnd : 0;
    record.top = fits ? rowTop : rowTop + _getRowMaxHeight(index - 1);
}

bool LazyGridView::placeBefore(int index, Dimension& record, const Dimension& next, double width) const {
    const double nextLeft = next.left.value_or(width);
    const double nextWidth = next.width.value_or(0);
    const double nextTop = next.top ? *next.top : _calcItemTop(index);
    // The mirror image of `placeAfter`: in a width of 300, a cell of 100 goes to left 0 before one
    // at left 100. Before one at left 0 it opens the row above, at left 200.
    if (nextLeft - *record.width >= -kRoundingError) {
        record.left = nextLeft - *record.width;
        record.top = nextTop;
        return false;
    }
    const double newTop = nextTop - _getRowMaxHeight(index);
    // The two cannot share a row and this one already has the new top, so its record stays. The
    // items after it are placed again only if it is the wider one.
    if (*record.width + nextWidth > width + kRoundingError && record.top == newTop)
        return *record.width > nextWidth;
    record.left = width - *record.width;
    record.top = newTop;
    return false;
}

/// The topmost row stays as it is: the items at its start have yet to come.
void LazyGridView::align_from_left(int first, int last) {
    std::optional<double> rowTop = topOf(last);
    if (!rowTop)
        return log::warning("There is no \"top\" attribute in bottom boundary %s", last);
    int rowEnd = last;
    for (int index = last; index >= first && topOf(index); --index) {
        if (topOf(index) == rowTop)
            continue;
        // Cells of 100 and 80 packed to the right edge of 300 stood at 120 and 220; they move to 0
        // and 100.
        double left = 0;
        for (int inRow = index + 1; inRow <= rowEnd; ++inRow) {
            Dimension& record = *getItemDimension(inRow);
            record.left = left;
            left += record.width.value_or(0);
        }
        rowTop = topOf(index);
        rowEnd = index;
    }
}

void LazyGridView::show(int index) {
    Cell* cell = findCell(index);
    const Dimension* record = getItemDimension(index);
    if (!cell || !record || !record->top || !record->left)
        return;
    _topDirtyFrom = std::max(_topDirtyFrom, index);
    _lastLocatedIndex = index;
    MoveCell(*cell, record->top, record->left);
}

double LazyGridView::_getRowMaxHeight(int index) const {
    const Dimension* record = getItemDimension(index);
    if (!record)
        return 0;
    if (!record->top)
        return record->height.value_or(_avgSize());
    double height = 0;
    // Items of a row share an identical top, so an exact comparison finds them. Index 0 has no
    // record, which ends the walk at the first item.
    for (int inRow = index; topOf(inRow) == record->top; --inRow)
        height = std::max(height, getItemDimension(inRow)->height.value_or(0));
    return height;
}

double LazyGridView::_calcScrollSize() const {
    const int last = getItemCount();
    return last <= _topDirtyFrom && topOf(last) ? *topOf(last) + _getRowMaxHeight(last) : LazyView::_calcScrollSize();
}

/// A cell counts as a full-width one of the same area, which makes the average comparable with the estimate.
void LazyGridView::_beforeUpdateDimension(int index) {
    const Ref<rml::Element> cell = getElementAt(index);
    // In a width of 300, a cell 100 wide and 60 high counts as 20, so three of them add up to one
    // row of 60.
    if (const double width = _container->GetClientWidth(); cell && width > 0)
        countInAverage(*getItemDimension(index), getCellSize(*cell) * CellWidth(*cell) / width);
}

Ref<rml::Element> LazyGridView::_createCell(const Markup& rml) {
    const Ref<rml::Element> wrapper = LazyView::_createCell(rml);
    const Ref<rml::Element> cell = wrapper->GetFirstChild();
    wrapper->RemoveChild(cell);
    return cell;
}

} // namespace veldrane
