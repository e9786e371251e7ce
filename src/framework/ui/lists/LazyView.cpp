/*
 * Shows a long list in a scrolling element with cells for only a window of its items, and
 * estimates the rest. The container's "update" event runs `_positionCell`, whose `refresh` sets
 * the scroll size, generates and measures cells and then places them. Indexes start at 1.
 * `_item_dimensions` keeps a record per item, `_itemElements` the existing cells, and `_topItemId`
 * is 0 while there is no window. Offsets are settled up to `_topDirtyFrom`, so lowering it makes
 * later items be placed again. Sizes and offsets pass through virtual accessors, which lets a
 * subclass change the axis.
 */
#include "framework/ui/lists/LazyView.h"

#include "base/Numbers.h"
#include "base/ScopeExit.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/lists/LazyViewModel.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/MarginBox.h"

#include <cmath>

namespace veldrane {
namespace {

constexpr double kUnmeasuredSize = 10;
constexpr int kMostRoundsAfterEdit = 8;

} // namespace

// The items wait for `init`, because `setAllItems` calls virtual hooks, and calls from a
// constructor would not reach a subclass.
LazyView::LazyView(Ref<rml::Element> container, Renderer renderer, Value items)
    : _container(std::move(container)), _doc(_container->GetOwnerDocument()), _renderer(std::move(renderer)),
      _items(make<LazyViewModel>()), _initialItems(std::move(items)),
      _no_recycle(_container->HasAttribute("no-recycle")),
      _scroll_on_needed(_container->HasAttribute("scroll-on-needed")) {
    if (_container->GetTagName() != "tableview")
        log::error("<tableview> tag is required to use LazyView");
    if (!_renderer)
        _renderer = [](rml::Element& cell, const Markup& rml) { cell.SetInnerRML(rml); };
}

void LazyView::init() {
    if (const Ref<rml::Element> first = _container->GetFirstChild(); first && first->GetTagName() == HEADER_TAG_NAME) {
        _header_elem = first;
        measureHeader();
    }
    // Until it is given one, the element takes its scroll size from whichever cells exist.
    setScrollSize(0);
    listen();
    if (const Value items = std::exchange(_initialItems, {}))
        setAllItems(items);
}

void LazyView::listen() {
    if (_header_elem)
        _listeners += _header_elem->AddEventListener("resize", [this](rml::Event&) { measureHeader(); });
    // With "no-recycle" the refresh pass skips `_recycleCells`, so a memory warning has to call
    // it.
    if (_no_recycle) {
        _listeners +=
            ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kApplicationMemoryWarning,
                                                            std::function<void()>(guard([this] { _recycleCells(); })));
    }
    if (!_doc || _doc->IsUnloaded())
        return;
    // The listeners hold references to the view, so it lives until `shutdown` clears them, even if
    // nobody else holds it.
    _listeners += _container->AddEventListener(
        "update", [self = Ref(this)](rml::Event&) { self->_positionCell(); }, rml::Phase::Capture);
    _listeners += _doc->AddUnloadListener([self = Ref(this)] { self->shutdown(); });
}

void LazyView::shutdown() {
    if (std::exchange(_destroyed, true))
        return;
    // Clearing the listeners drops the references they hold, perhaps the last ones.
    const Ref<LazyView> alive(this);
    // Comes before the resets below, since it still uses the container and the document.
    clear();
    _listeners.clear();
    _recycledElements.clear();
    _recycledTemplateElements.clear();
    if (!_scroll_mode.empty())
        _container->SetProperty("scroll-mode", _scroll_mode);
    // These may hold whoever holds the view.
    _templates.clear();
    _onIndexUpdateCallback = nullptr;
    _header_elem.reset();
    _container.reset();
    _doc.reset();
}

void LazyView::addTemplate(LazyViewTemplate record, std::string key) {
    // An empty key becomes the lowest free number: with "1" and "3" taken, "2". A given key
    // replaces the template already stored under it.
    for (int number = 1; key.empty(); ++number) {
        if (!_templates.contains(std::to_string(number)))
            key = std::to_string(number);
    }
    _templates.insert_or_assign(std::move(key), std::move(record));
}

void LazyView::measureHeader() {
    const double size = _header_elem->IsVisible() ? getCellSize(*_header_elem) : 0;
    if (std::exchange(_staticContentSize, size) == size)
        return;
    // Offsets start from the header's size, so the items have to be placed again from the first.
    _topDirtyFrom = 0;
    _positionPreparedCell(1);
}

// Items

void LazyView::setAllItems(const Value& items) {
    const Ref<LazyView> alive(this);
    // The copy keeps the data alive in case the reset releases what `items` refers to.
    const Value given = items;
    const Ref<LazyViewDataProvider> provider = given.as<LazyViewDataProvider>();
    willSetAllItems();
    // A view given its own model back must not clear it. Plain data is no provider, so the current
    // model is cleared and then loaded with it.
    reset(provider != _items);
    if (provider)
        _items = provider;
    else
        _items->setData(given);
    _item_dimensions.assign(static_cast<std::size_t>(getItemCount()), {});
    didSetAllItems();
}

void LazyView::clear() {
    const Ref<LazyView> alive(this);
    reset(true);
}

void LazyView::reset(bool clearModel) {
    _recycleAll();
    hideLoadingSpinner();
    if (clearModel)
        _items->clear();
    // Some models have rows that outlast a clear.
    _item_dimensions.assign(static_cast<std::size_t>(getItemCount()), {});
    _topItemId = _bottomItemId = _topDirtyFrom = _lastIndex = 0;
    _real_avg_size.reset();
    _showFirstLoadSpinner = true;
    if (_doc && !_doc->isClosing() && !_doc->GetScope()["closing"_k])
        setScrollOffset(0);
}

std::vector<std::pair<int, Value>> LazyView::pairs() const {
    std::vector<std::pair<int, Value>> all;
    for (int index = 1; index <= getItemCount(); ++index)
        all.emplace_back(index, getItemAt(index));
    return all;
}

Ref<rml::Element> LazyView::getElementAt(int index) const {
    const auto found = _itemElements.find(index);
    return found == _itemElements.end() ? nullptr : found->second.element;
}

std::optional<int> LazyView::getIndexOfCellContains(const Ref<rml::Element>& element) const {
    for (const auto& [index, cell] : _itemElements) {
        if (element && cell.element->Contains(*element))
            return index;
    }
    return std::nullopt;
}

const LazyView::Dimension* LazyView::getItemDimension(int index) const {
    // Index 0 and negative ones wrap to a huge number and fail the bounds check, like an index
    // past the end.
    const auto offset = static_cast<std::size_t>(index) - 1;
    return offset < _item_dimensions.size() ? &_item_dimensions[offset] : nullptr;
}

LazyView::Dimension* LazyView::getItemDimension(int index) {
    return const_cast<Dimension*>(std::as_const(*this).getItemDimension(index));
}

// The refresh pass

void LazyView::_positionCell() {
    const Ref<LazyView> alive(this);
    refresh();
    _updateLastVisibleIndex();
}

void LazyView::refresh(bool force) {
    if (_destroyed || _refreshing)
        return;
    const Ref<LazyView> alive(this);
    _refreshing = true;
    // Resets both flags on every way out, so that a pass that ends early cannot block later ones.
    const ScopeExit finish([this] { _refreshing = _lockLayout = false; });

    if (force)
        reformatCells();
    // Cells would measure nothing.
    if (_destroyed || !_doc || _doc->IsLayoutLocked() || !_container->IsElementReallyVisible())
        return;
    _initBuffer();
    if (isEmpty())
        return hideLoadingSpinner();
    if (_showFirstLoadSpinner)
        showLoadingSpinner();

    // Read before `fillWindow`, since generating cells may move `_topItemId`.
    const bool firstLoad = _topItemId == 0;
    const bool resized = updateScrollSize();
    if (!force && !_no_recycle)
        _recycleCells();
    fillWindow(firstLoad);
    if (_destroyed)
        return;
    applyScrollRequest();
    if (_scroll_on_needed && (firstLoad || resized))
        applyScrollMode();
}

/// The estimates after an edit are poor, and each round of new cells betters them. Without further rounds the list
/// would show holes for a few frames.
void LazyView::fillWindow(bool firstLoad) {
    for (int rounds = std::exchange(_edited, false) ? kMostRoundsAfterEdit : 1; rounds > 0 && !_destroyed; --rounds) {
        const std::uint64_t generatedBefore = _generatedCount;
        _lockLayout = _topItemId > 0;
        _generateCells();
        _lockLayout = false;
        // Sizes come before places, because an offset builds on the sizes of the items before it.
        for (const auto& [index, cell] : _itemElements) {
            if (cell.needsMeasuring)
                measureCell(index);
        }
        // The first pass ends with its cells unplaced and the spinner still up; a later refresh
        // places them and hides it.
        if (firstLoad)
            return;
        const rml::LayoutLock lock(_doc);
        _positionPreparedCell(_bottomItemId);
        hideLoadingSpinner();
        if (_generatedCount == generatedBefore)
            return;
    }
}

void LazyView::_initBuffer() {
    if (_bufferKnown)
        return;
    const double screen = getScreenSize();
    const double client = getElementClientSize(*_container);
    // Without a size yet, `_bufferKnown` stays false and the next refresh tries again.
    if (client <= 0)
        return;
    const double distance =
        std::max(ELEMENT_CREATE_OFFSET, std::trunc(_container->GetNumberAttribute("recycle-threshold")));
    // Both distances are given in screens and kept in container sizes: with a screen of 900 and a
    // container of 300, one screen becomes 3. The threshold is never below the creation distance,
    // or fresh cells could be recycled at once.
    _buffSize = screen * ELEMENT_CREATE_OFFSET / client;
    _recycleThreshold = screen * distance / client;
    _bufferKnown = true;
    Debug("Buff size %s %s %s %s", _buffSize, _recycleThreshold, screen, client);
}

double LazyView::getCellSize(rml::Element& cell) const {
    return rml::GetMarginBoxSize(cell).h;
}

double LazyView::CellWidth(rml::Element& cell) {
    return rml::GetMarginBoxSize(cell).w;
}

SizeF LazyView::ScreenDimensions() {
    return SceneManager::GetInstance().getUIContext()->GetDimensions();
}

bool LazyView::updateScrollSize() {
    const double client = getElementClientSize(*_container);
    const double size = std::max(_calcScrollSize(), client);
    if (std::abs(size - getScrollSize()) <= 1)
        return false;
    setScrollSize(size);
    // A shorter list must not leave the view past its end: with a container of 400 and a new size
    // of 1000, an offset of 1500 becomes 600.
    if (getScrollOffset() > size - client)
        setScrollOffset(size - client);
    return true;
}

void LazyView::_initScrollMode() {
    const int mode = toInt(_container->GetNumberProperty("scroll-mode"));
    _scroll_mode = mode == 1 ? "horizontal" : mode == 2 ? "vertical" : "none";
}

void LazyView::applyScrollMode() {
    // The element's own mode has to be read before "none" first replaces it; `shutdown` puts it
    // back.
    if (_scroll_mode.empty())
        _initScrollMode();
    const bool overflows = getScrollSize() > getElementClientSize(*_container);
    _container->SetProperty("scroll-mode", overflows ? _scroll_mode : "none");
}

void LazyView::showLoadingSpinner() {
    _showFirstLoadSpinner = false;
    // The flag follows the helper's result, and `hideLoadingSpinner` does nothing unless it is
    // set.
    if (veldrane::showLoadingSpinner(_container))
        _firstLoadSpinnerPresent = true;
}

void LazyView::hideLoadingSpinner() {
    if (std::exchange(_firstLoadSpinnerPresent, false))
        veldrane::hideLoadingSpinner(_container);
}

// Estimates and zones

std::optional<double> LazyView::sizeOf(int index) const {
    const Dimension* record = getItemDimension(index);
    return record ? getDimensionSize(*record) : std::nullopt;
}

std::optional<double> LazyView::offsetOf(int index) const {
    const Dimension* record = getItemDimension(index);
    return record ? getDimensionOffset(*record) : std::nullopt;
}

double LazyView::_avgSize() const {
    // With a header of 20 and item 10 at offset 470 with size 50, (470 + 50 - 20) / 10 gives 50
    // per item.
    for (const int reference : {_topDirtyFrom, _lastLocatedIndex}) {
        if (_locationValid(reference))
            return (*offsetOf(reference) + *sizeOf(reference) - _staticContentSize) / reference;
    }
    // A removal takes the record of the last item placed out of reach.
    return _real_avg_size.avg().value_or(kUnmeasuredSize);
}

double LazyView::_calcItemTop(int index) const {
    // A stored offset counts only up to `_topDirtyFrom`; later ones may be stale. With an average
    // of 50 and a header of 20, item 11 is then estimated at 520.
    if (const std::optional<double> stored = offsetOf(index); stored && index <= _topDirtyFrom)
        return *stored;
    return (index - 1) * _avgSize() + _staticContentSize;
}

double LazyView::_calcItemBottom(int index) const {
    const std::optional<double> size = sizeOf(index);
    return _calcItemTop(index) + (size ? *size : _avgSize());
}

double LazyView::ComputeScrollOffset(double offset, double scrollSize, double containerSize) {
    return clamp(offset, 0, scrollSize - containerSize);
}

LazyView::Viewport LazyView::viewport() const {
    if (!_container)
        return {0, 0};
    const double size = getElementClientSize(*_container);
    return {ComputeScrollOffset(getScrollOffset(), getScrollSize(), size), size};
}

bool LazyView::_higherThanBottom(int index, Viewport view, double margin) const {
    // With an offset of 1000, a size of 400 and a margin of 0.5, tops before 1600 qualify here and
    // bottoms after 800 in `_lowerThanTop`.
    return _calcItemTop(index) < view.offset + view.size * (1 + margin);
}

bool LazyView::_lowerThanTop(int index, Viewport view, double margin) const {
    return _calcItemBottom(index) > view.offset - view.size * margin;
}

// Positioning

void LazyView::_positionPreparedCell(int index) {
    if (_destroyed || _topItemId <= 0 || index > getItemCount())
        return;
    // Starts after the last settled item, so whoever changes a size must first lower
    // `_topDirtyFrom` to have later items moved.
    for (int item = _topDirtyFrom + 1, last = std::max(_bottomItemId, index); item <= last; ++item) {
        Dimension* record = getItemDimension(item);
        if (!record)
            continue;
        const double offset =
            item == 1 ? _staticContentSize : offsetOf(item - 1).value_or(0) + sizeOf(item - 1).value_or(_avgSize());
        setDimensionOffset(*record, offset);
        // An item without a cell gets an offset too, for the next one to build on, but does not
        // itself advance `_topDirtyFrom`.
        if (Cell* cell = findCell(item)) {
            Debug("Positioning %d %s %s", item, offset, sizeOf(item));
            _topDirtyFrom = _lastLocatedIndex = item;
            setCellOffset(*cell, offset);
        }
    }
}

void LazyView::MoveCell(Cell& cell, std::optional<double> top, std::optional<double> left) {
    if (cell.top == top && cell.left == left)
        return;
    if (top)
        cell.element->SetProperty("top", numberToText(*top) + "px");
    if (left)
        cell.element->SetProperty("left", numberToText(*left) + "px");
    // A cell becomes visible only once it has a place.
    cell.element->RemoveClass(rml::Element::kHideClass);
    cell.top = top;
    cell.left = left;
}

void LazyView::_adjustItemTop(int from, double threshold) {
    const std::optional<double> real = _real_avg_size.avg();
    const double estimated = _avgSize();
    if (!real || std::abs(*real - estimated) < threshold)
        return;
    const int last = std::min(_bottomItemId + 1, getItemCount());
    // A real average of 40 against an estimate of 50, with 21 as the last index, gives (50 - 40) *
    // 20 = 200. Records and scroll offset both lose 200, so the cells keep their place on screen
    // once the caller has moved them.
    const double shift = (estimated - *real) * (last - 1);
    for (int index = last; index >= from; --index) {
        if (const std::optional<double> offset = offsetOf(index))
            setDimensionOffset(*getItemDimension(index), *offset - shift);
    }
    const double scrolled = getScrollOffset() - shift;
    // The element would clamp the offset to the size of the old estimate.
    if (shift < 0)
        setScrollSize(getScrollSize() - shift);
    setScrollOffset(scrolled);
}

} // namespace veldrane
