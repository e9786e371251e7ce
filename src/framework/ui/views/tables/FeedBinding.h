#pragma once

#include "framework/ui/views/tables/FeedSource.h"
#include "framework/ui/views/tables/TableBinding.h"

namespace veldrane {

/// A table of light rows that follows the `FeedSource` in "src", and has the formatter in "formatter" fill its cells.
class FeedBinding final : public TableBinding {
public:
    static constexpr Key SRC_PROPERTY = "src"_k;
    static constexpr Key FORMATTER_PROPERTY = "formatter"_k;

    explicit FeedBinding(ViewModel& model) : TableBinding(model, make<CellTemplates>(), true) {}

    void bind(rml::Element& element) override;
    void unbind() override;

private:
    void init() override;
    void trackSource(const Value& source);
    void takeFormatter(const Value& formatter);
    void rebuild();
    void onSourceChange(const Watcher::Change& change);
    void addCell(int position, const Value& feed);
    void refreshCell(int position, const Value& feed);
    void fillOnBind(TableviewCell& cell, const Value& feed) const;
    void pullRefresh();

    Value _source;
    Ref<FeedCellFormatterInterface> _formatter;
    Connection _tracking;
};

} // namespace veldrane
