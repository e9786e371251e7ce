#pragma once

#include "framework/ui/lists/LazyViewWatcherAdapter.h"

namespace veldrane {

/// A lazy list from left to right that follows its model. It has no header, and its cells need a width.
///
/// With templates in its options it builds cells as `GridView` does, and without them as `LazyView` does.
class HorizontalLazyView : public LazyView {
public:
    explicit HorizontalLazyView(Ref<rml::Element> container, WatchedListOptions options = {});

    /// Whether the element's style property "scroll-mode" is horizontal.
    static bool ScrollsHorizontally(rml::Element& container);

    void shutdown() override;

protected:
    void init() override;

    void willSetAllItems() override { _watcher_adapter.willSetAllItems(); }
    void didSetAllItems() override { _watcher_adapter.didSetAllItems(); }
    Ref<rml::Element> _buildElement(const Value& item) override;
    Ref<rml::Element> _createCell(const Markup& rml) override;
    std::optional<std::string> _getTemplateId(const Value& item) const override;
    Value _getCallbackData(const Value& item) const override;

    double getElementOffset(rml::Element& element) const override { return element.GetOffsetLeft(); }
    double getElementAbsoluteOffset(rml::Element& element) const override { return element.GetAbsoluteLeft(); }
    double getElementClientSize(rml::Element& element) const override { return element.GetClientWidth(); }
    double getCellSize(rml::Element& cell) const override { return CellWidth(cell); }
    double getScreenSize() const override { return ScreenDimensions().w; }
    double getScrollSize() const override { return _container->GetScrollWidth(); }
    void setScrollSize(double size) override { _container->SetScrollWidth(size); }
    double getScrollOffset() const override { return _container->GetScrollLeft(); }
    void setScrollOffset(double offset) override { _container->SetScrollLeft(offset); }
    Vector2f getScrollToVector(double offset) const override { return {offset, 0}; }
    std::optional<double> getDimensionSize(const Dimension& record) const override { return record.width; }
    void setDimensionSize(Dimension& record, double size) const override { record.width = size; }
    std::optional<double> getDimensionOffset(const Dimension& record) const override { return record.left; }
    void setDimensionOffset(Dimension& record, double offset) const override { record.left = offset; }
    void setCellOffset(Cell& cell, double offset) const override { MoveCell(cell, {}, offset); }

private:
    bool _useLazyViewBuildElement;
    LazyViewWatcherAdapter _watcher_adapter;
};

} // namespace veldrane
