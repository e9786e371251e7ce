#pragma once

#include "framework/ui/lists/LazyView.h"

namespace veldrane {

/// A lazy list whose cells flow from left to right into rows. A cell is the root element of its markup.
///
/// After a jump nothing is known of the items above the window, so those are placed upward and from the right, against
/// the cells on screen.
class LazyGridView : public LazyView {
public:
    static constexpr double kAvgDiffThreshold = 5;

    using LazyView::LazyView;

protected:
    void _positionPreparedCell(int index) override;
    Ref<rml::Element> _createCell(const Markup& rml) override;
    void _beforeUpdateDimension(int index) override;
    double _calcScrollSize() const override;
    double _estimateSlack() const override { return _getRowMaxHeight(_topDirtyFrom); }

private:
    enum class Direction { Downward, Upward };

    /// The height of the row that ends at the item.
    double _getRowMaxHeight(int index) const;
    std::optional<double> topOf(int index) const;

    void placeDownward(int first, int last, double width);
    void placeUpward(int first, int last, double width);
    /// Returns whether the items after this one have to be placed again.
    bool place(int index, Direction direction, double width);
    void placeAfter(int index, Dimension& record, const Dimension& previous, double width) const;
    bool placeBefore(int index, Dimension& record, const Dimension& next, double width) const;
    void align_from_left(int first, int last);
    void show(int index);
};

} // namespace veldrane
