/*
 * Carries out edits of the list, scroll requests and the report of the last item in view.
 * Inserting or removing keeps the model, the size records and the window in step and displaces the
 * cells from that index on, which a later pass can build anew. `scrollTo` merely stores a request;
 * `applyScrollRequest` works on it over several passes, because the target shifts as cells are
 * measured. Callbacks run amid these steps and may change the list, so the code looks cells up
 * again afterwards.
 */
#include "framework/ui/lists/LazyView.h"
#include "platform/app/SystemTime.h"
#include "platform/rml/Scroller.h"

namespace veldrane {
namespace {

double shareOf(ScrollAlignment alignment) {
    return alignment == ScrollAlignment::Top ? 0 : alignment == ScrollAlignment::Center ? 0.5 : 1;
}

} // namespace

void LazyView::append(const Value& item) {
    // Nothing after the new item can move, so no cell is displaced and `edit` is not needed.
    _items->didInsert(_items->countBeforeInsert() + 1, item);
    _item_dimensions.emplace_back();
}

bool LazyView::insert(int index, const Value& item) {
    const int count = _items->countBeforeInsert();
    if (count == 0) {
        append(item);
        return true;
    }
    if (index < 1 || index > count + 1) {
        log::warning("Try to insert to a non-existing item with index = %s", index);
        return false;
    }
    edit(index, 1, [&] {
        // The displaced items stay covered: with 3 to 7 in the window, an insertion at 5 makes it
        // 3 to 8.
        if (index <= _bottomItemId && _items->modelUpdatesFirst())
            ++_bottomItemId;
        _items->didInsert(index, item);
        // There may be fewer records than items, so the position is held within the vector.
        const auto offset = std::min<std::ptrdiff_t>(index - 1, std::ssize(_item_dimensions));
        _item_dimensions.emplace(_item_dimensions.begin() + offset);
    });
    return true;
}

bool LazyView::remove(int index) {
    if (index < 1 || index > _items->countBeforeRemove()) {
        log::warning("Try to remove a non-existing item with index = %s", index);
        return false;
    }
    edit(index, -1, [&] {
        _items->didRemove(index);
        if (Dimension* record = getItemDimension(index)) {
            // The size has to leave the average before its record is erased, or it would count for
            // good.
            countInAverage(*record, std::nullopt);
            _item_dimensions.erase(_item_dimensions.begin() + (index - 1));
        }
        // Removing the last remaining item brings both bounds back to 0.
        _bottomItemId = std::min(_bottomItemId, getItemCount());
        _topItemId = std::min(_topItemId, _bottomItemId);
    });
    return true;
}

/// Recycles the cells from `index` on. Their callbacks find the view and the model in step, with each item at the index
/// that they are told: after the edit when the model has made it already, and before it otherwise.
void LazyView::edit(int index, int shift, FunctionRef<void()> apply) {
    // A recycle callback may end the view, and the steps after it still use its members.
    const Ref<LazyView> alive(this);
    const Cells displaced(_itemElements.lower_bound(index), _itemElements.end());
    _itemElements.erase(_itemElements.lower_bound(index), _itemElements.end());
    _edited = _edited || !displaced.empty();
    markDirtyFrom(index);

    const bool modelFirst = _items->modelUpdatesFirst();
    if (modelFirst)
        apply();
    // Removing item 5 reports index 5 for its own cell, as 4 is raised to 5, and also 5 for the
    // cell that was at 6. Inserting at 5 reports 6 for the cell that was there.
    for (const auto& [position, cell] : displaced)
        recycle(cell, modelFirst ? std::max(position + shift, index) : position);
    if (!modelFirst)
        apply();
}

void LazyView::update(int index, const Value& item) {
    if (index < 1 || index > getItemCount())
        return log::warning("Try to update a non-existing item with index = %s", index);
    const Ref<LazyView> alive(this);
    if (item.isPresent())
        _items->didUpdate(index, item);
    if (!findCell(index))
        return;
    // The cell goes through its pool, so the same element can come straight back. The recycle
    // callback may have shortened the list, hence the new look at the window.
    _recycleAtIndex(index);
    if (index > _bottomItemId || !_generateElem(index))
        return;
    _formatElement(index);
    // An unmeasured cell has no settled size yet, so it is not placed here.
    if (const Cell* cell = findCell(index); cell && !cell->needsMeasuring)
        _positionPreparedCell(index);
}

// Scrolling

void LazyView::scrollTo(int index, const ScrollOptions& options) {
    if (options.duration && _container) {
        _container->GetScroller().SetAnimationDuration(*options.duration);
        _scroll_to_start_time = systemTime();
    }
    _pendingScrollTo = {index, options};
}

void LazyView::applyScrollRequest() {
    if (!_pendingScrollTo || _pendingScrollTo->index <= 0)
        return;
    if (!_scrollAdjustCount)
        _scrollAdjustCount = SCROLL_ADJUST_COUNT;
    _scrollTo(*_pendingScrollTo);
    // Each pass uses up one adjustment; with the size known from the start, the target is set
    // three times.
    if (--*_scrollAdjustCount == 0) {
        _scrollAdjustCount.reset();
        _pendingScrollTo.reset();
    }
}

void LazyView::_scrollTo(ScrollRequest& request) {
    if (_topItemId <= 0)
        return;
    ScrollOptions& options = request.options;
    const bool animated = options.duration.has_value();
    const int index = std::min(request.index, getItemCount());
    double target = _calcItemTop(index);
    if (const std::optional<double> size = sizeOf(index)) {
        // An item at 1000 of size 100, with `{Center, 0.5}` in a container of 600, gives 1000 + 50
        // - 300 = 750, which puts its centre at 300 in the view.
        target += *size * shareOf(options.alignment) - getElementClientSize(*_container) * options.percent;
    } else if (animated && systemTime() - _scroll_to_start_time < *options.duration) {
        // Offsets the decrement in `applyScrollRequest`, so waiting for the size costs no
        // adjustment while the animation lasts.
        ++*_scrollAdjustCount;
    } else if (animated) {
        // The time is up and the size still unknown. This pass still uses the scroller; the
        // remaining two jump.
        options.duration.reset();
        _scrollAdjustCount = SCROLL_ADJUST_COUNT;
    }

    // This pass's cells have changed the estimate, and the element clamps the target to its scroll size.
    if (updateScrollSize() && _scroll_on_needed)
        applyScrollMode();
    if (animated)
        _container->GetScroller().ScrollTo(getScrollToVector(target), true);
    else
        setScrollOffset(target);
}

std::pair<int, Value> LazyView::getCurrentTop() const {
    const Viewport view = viewport();
    for (int index = std::max(_topItemId, 1); index <= _bottomItemId; ++index) {
        if (_lowerThanTop(index, view, 0))
            return {index, getItemAt(index)};
    }
    // Also the answer when the window is empty or none of its items reaches the view.
    return {1, getItemAt(1)};
}

// The report of the last item in view

void LazyView::setIndexUpdateCallback(std::function<void(int)> callback, double tolerance) {
    _onIndexUpdateCallback = std::move(callback);
    _seenTolerance = tolerance;
}

std::optional<int> LazyView::lastVisibleIndex() const {
    const double end = getElementAbsoluteOffset(*_container) + getElementClientSize(*_container);
    for (auto entry = _itemElements.rbegin(); entry != _itemElements.rend(); ++entry) {
        rml::Element& cell = *entry->second.element;
        // With a tolerance of 0.5 and the view ending at 800, a cell of 100 at 760 does not count,
        // since 810 is past the end.
        if (getElementAbsoluteOffset(cell) + getElementClientSize(cell) * _seenTolerance < end)
            return entry->first;
    }
    return std::nullopt;
}

void LazyView::_updateLastVisibleIndex() {
    if (!_onIndexUpdateCallback || _destroyed || (_doc && _doc->IsLayoutLocked()))
        return;
    const std::optional<int> last = lastVisibleIndex();
    if (!last || *last == _lastIndex)
        return;
    // Copied because the callback may set another one while it runs.
    const std::function<void(int)> report = _onIndexUpdateCallback;
    // A first report with item 4 last sends 1, 2, 3 and 4; moving on to 9 sends only 9. If a
    // callback leads to `_lastIndex` being set back to 0, the remaining indices are dropped.
    for (int index = _lastIndex == 0 ? 1 : *last; index <= *last; ++index) {
        _lastIndex = index;
        report(index);
        const bool cleared = _lastIndex == 0;
        if (cleared)
            return;
    }
}

} // namespace veldrane
