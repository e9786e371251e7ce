#pragma once

#include "base/Log.h"
#include "framework/core/containers/AvgValue.h"
#include "framework/data/LazyViewDataProvider.h"
#include "framework/ui/lists/ListItem.h"
#include "platform/rml/Document.h"

namespace veldrane {

struct LazyViewTemplate {
    /// The markup of a new cell.
    Markup rml;
    /// A cell is reused, so this sets everything that it shows.
    CellCallback formator;
    CellCallback onRecycle;
    /// In place of `rml`, for the views that clone their cells: an element whose first child is the cell.
    Ref<rml::Element> element;
};

/// The point of an item that a scroll aims at.
enum class ScrollAlignment { Top, Center, Bottom };

struct ScrollOptions {
    ScrollAlignment alignment = ScrollAlignment::Top;
    /// Where in the view that point ends up, from 0 to 1: `{Center, 0.5}` centres the item.
    double percent = 0;
    /// Seconds. Without them the list jumps.
    std::optional<double> duration;
};

/// A long list in a `tableview` element, with cells only for the items in and near the view; see docs/lists.md. Items
/// count from 1.
///
/// `make<LazyView>(element)` lives until it is shut down or its document unloads, whether or not the `Ref` is kept.
/// Its callbacks may edit the list and close the document.
class LazyView : public Object {
public:
    using Renderer = std::function<void(rml::Element& cell, const Markup& rml)>;
    using Templates = std::map<std::string, LazyViewTemplate, std::less<>>;

    /// In pixels; each is absent until it has been measured or worked out.
    struct Dimension {
        std::optional<double> top, left, height, width;
        /// What the item has added to the running average of sizes.
        std::optional<double> counted;
    };

    static constexpr std::string_view HEADER_TAG_NAME = "header";
    static constexpr int SCROLL_ADJUST_COUNT = 3;
    static constexpr double ELEMENT_CREATE_OFFSET = 1.0 / 5;

    explicit LazyView(Ref<rml::Element> container, Renderer renderer = {}, Value items = {});

    /// Ends the view while its document stays open. The cells remain in the element, hidden.
    virtual void shutdown();

    void setTemplates(Templates templates) { _templates = std::move(templates); }
    const Templates& getTemplates() const { return _templates; }
    /// Without a key, the template gets the next free number, from 1.
    void addTemplate(LazyViewTemplate record, std::string key = {});
    /// The room before the first item. A `header` that is the element's first child sets it by itself.
    void setStaticContentSize(double size) { _staticContentSize = size; }

    /// A data provider becomes the model, and the old one is cleared. Any other list goes to the present model.
    void setAllItems(const Value& items);
    void append(const Value& item);
    bool insert(int index, const Value& item);
    bool remove(int index);
    /// Without an item, the cell is only filled again.
    void update(int index, const Value& item = {});
    void clear();

    const Ref<LazyViewDataProvider>& getModel() const { return _items; }
    std::vector<std::pair<int, Value>> pairs() const;
    Value getItemAt(int index) const { return _items->getItem(index); }
    int getItemCount() const { return _items->count(); }
    bool isEmpty() const { return getItemCount() == 0; }
    /// Empty for an item that has no cell now.
    Ref<rml::Element> getElementAt(int index) const;
    std::optional<int> getIndexOfCellContains(const Ref<rml::Element>& element) const;
    /// Null for no item. Valid until the list changes.
    Dimension* getItemDimension(int index);
    const Dimension* getItemDimension(int index) const;

    /// Runs in every frame by itself. `force` fills the live template cells again.
    void refresh(bool force = false);
    /// Takes effect over the next passes.
    void scrollTo(int index, const ScrollOptions& options = {});
    /// The first item in view.
    std::pair<int, Value> getCurrentTop() const;
    /// Hears the index of the last item in view when it changes, and at first of each one up to it. `tolerance` is the
    /// share of a cell that has to show.
    void setIndexUpdateCallback(std::function<void(int)> callback, double tolerance = 0);

    void showLoadingSpinner();
    void hideLoadingSpinner();

    static double ComputeScrollOffset(double offset, double scrollSize, double containerSize);

    template <class... Params> static void Debug(std::string_view format, const Params&... params) {
        if constexpr (kVerbose)
            log::info(format, params...);
    }

protected:
    /// A live cell. It remembers its item, since the model may have moved on by the time it is recycled.
    struct Cell {
        Ref<rml::Element> element;
        Value item;
        std::optional<std::string> templateId;
        /// The offsets last written to the element.
        std::optional<double> top, left;
        bool needsMeasuring = true;
        bool remeasurePending = false;
    };

    void init() override;

    virtual void willSetAllItems() {}
    virtual void didSetAllItems() {}

    /// A hidden cell in the container; empty when none can be built.
    virtual Ref<rml::Element> _buildElement(const Value& item);
    /// A detached cell that shows the markup.
    virtual Ref<rml::Element> _createCell(const Markup& rml);
    virtual std::optional<std::string> _getTemplateId(const Value& item) const { return ListItem::templateId(item); }
    /// What a template's callbacks are given for an item.
    virtual Value _getCallbackData(const Value& item) const { return ListItem::data(item); }
    virtual void _positionPreparedCell(int index);
    /// Counts a live cell's new size in the running average.
    virtual void _beforeUpdateDimension(int index);
    virtual double _calcScrollSize() const { return _calcItemBottom(getItemCount()); }
    /// By how much the estimate may place the first untrusted item too far on.
    virtual double _estimateSlack() const { return 0; }

    // The axis, which is vertical here.
    virtual double getElementOffset(rml::Element& element) const { return element.GetOffsetTop(); }
    virtual double getElementAbsoluteOffset(rml::Element& element) const { return element.GetAbsoluteTop(); }
    virtual double getElementClientSize(rml::Element& element) const { return element.GetClientHeight(); }
    /// What a cell takes along the axis: its margins and border too, so that neighbours keep the gap its style gives.
    virtual double getCellSize(rml::Element& cell) const;
    /// What a cell takes across the axis, margins and border included.
    static double CellWidth(rml::Element& cell);
    virtual double getScreenSize() const { return ScreenDimensions().h; }
    virtual double getScrollSize() const { return _container->GetScrollHeight(); }
    virtual void setScrollSize(double size) { _container->SetScrollHeight(size); }
    virtual double getScrollOffset() const { return _container->GetScrollTop(); }
    virtual void setScrollOffset(double offset) { _container->SetScrollTop(offset); }
    virtual Vector2f getScrollToVector(double offset) const { return {0, offset}; }
    virtual std::optional<double> getDimensionSize(const Dimension& record) const { return record.height; }
    virtual void setDimensionSize(Dimension& record, double size) const { record.height = size; }
    virtual std::optional<double> getDimensionOffset(const Dimension& record) const { return record.top; }
    virtual void setDimensionOffset(Dimension& record, double offset) const { record.top = offset; }
    virtual void setCellOffset(Cell& cell, double offset) const { MoveCell(cell, offset, {}); }

    static SizeF ScreenDimensions();
    /// Shows the cell at the offsets that are given.
    static void MoveCell(Cell& cell, std::optional<double> top, std::optional<double> left);

    Cell* findCell(int index);
    double _avgSize() const;
    double _calcItemTop(int index) const;
    double _calcItemBottom(int index) const;
    void countInAverage(Dimension& record, std::optional<double> size);
    /// Brings the estimated offsets of the window close to the measured average, without moving anything on screen.
    void _adjustItemTop(int from, double threshold);

    Ref<rml::Element> _container;
    Ref<rml::Document> _doc;
    Renderer _renderer;
    /// The window: the items that the view covers, not all of which need have a cell. Both are 0 before the first.
    int _topItemId = 0;
    int _bottomItemId = 0;
    /// The offsets of later items are estimates.
    int _topDirtyFrom = 0;
    int _lastLocatedIndex = 0;
    double _staticContentSize = 0;
    bool _destroyed = false;

private:
    friend class LazyViewWatcherAdapter;

    using Cells = std::map<int, Cell>;
    using Pool = std::vector<Ref<rml::Element>>;

    struct ScrollRequest {
        int index;
        ScrollOptions options;
    };

    /// The visible stretch of the scroll area.
    struct Viewport {
        double offset, size;
    };

    static constexpr bool kVerbose = false;

    void listen();
    void measureHeader();
    void _positionCell();
    void _initBuffer();
    void fillWindow(bool firstLoad);
    void reformatCells();
    bool updateScrollSize();
    void _initScrollMode();
    void applyScrollMode();

    std::optional<double> sizeOf(int index) const;
    std::optional<double> offsetOf(int index) const;
    bool _locationValid(int index) const { return offsetOf(index) && sizeOf(index); }
    Viewport viewport() const;
    /// The zone is the viewport and `margin` times its size on either side.
    bool _higherThanBottom(int index, Viewport view, double margin) const;
    bool _lowerThanTop(int index, Viewport view, double margin) const;
    void markDirtyFrom(int index) { _topDirtyFrom = std::min(_topDirtyFrom, index - 1); }

    void _generateCells();
    void fillGaps();
    void _createBottoms();
    void _createTops();
    bool _generateLastElem();
    bool _generateFirstElem();
    bool _generateElem(int index);
    void _formatElement(int index);
    void _invokeFormatter(const Cell& cell, int index) { invoke(&LazyViewTemplate::formator, cell, index); }
    void _invokeOnRecycle(const Cell& cell, int index) { invoke(&LazyViewTemplate::onRecycle, cell, index); }
    void invoke(CellCallback LazyViewTemplate::* callback, const Cell& cell, int index);
    Ref<rml::Element> takePooled(const std::string& templateId);
    Ref<rml::Element> adoptCell(const Ref<rml::Element>& element);
    void measureCell(int index);
    void onCellResized(int index);
    void remeasure(int index, const rml::Element& element);

    void _recycleCells();
    void _recycleFirstElem();
    void _recycleLastElem();
    void _recycleAtIndex(int index);
    void _recycleAll();
    void recycle(const Cell& cell, int index);
    void reset(bool clearModel);

    void edit(int index, int shift, FunctionRef<void()> apply);
    void applyScrollRequest();
    void _scrollTo(ScrollRequest& request);
    void _updateLastVisibleIndex();
    std::optional<int> lastVisibleIndex() const;

    Ref<LazyViewDataProvider> _items;
    Value _initialItems;
    std::vector<Dimension> _item_dimensions;
    AvgValue _real_avg_size;
    Cells _itemElements;
    Pool _recycledElements;
    std::map<std::string, Pool, std::less<>> _recycledTemplateElements;
    Templates _templates;
    Ref<rml::Element> _header_elem;

    /// Both are fractions of the container's size.
    double _buffSize = 0;
    double _recycleThreshold = 0;
    bool _bufferKnown = false;
    bool _refreshing = false;
    bool _lockLayout = false;
    /// An edit has taken cells away since the last pass.
    bool _edited = false;
    std::uint64_t _generatedCount = 0;
    bool _no_recycle = false;
    bool _scroll_on_needed = false;
    std::string_view _scroll_mode;
    bool _showFirstLoadSpinner = true;
    bool _firstLoadSpinnerPresent = false;

    std::optional<ScrollRequest> _pendingScrollTo;
    std::optional<int> _scrollAdjustCount;
    double _scroll_to_start_time = 0;

    std::function<void(int)> _onIndexUpdateCallback;
    double _seenTolerance = 0;
    int _lastIndex = 0;

    Connections _listeners;
};

} // namespace veldrane
