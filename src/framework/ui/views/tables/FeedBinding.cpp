/*
 * Turns a list of feeds into table rows and keeps the two in step. Binding takes the formatter,
 * starts listening to the source and builds the rows, all before the base class copies them into
 * the table that is shown. Later changes of a watched source are applied row by row, while a new
 * source or formatter rebuilds everything. The formatter picks the template of a row, and fills
 * the row through a callback that runs when it is bound.
 */
#include "framework/ui/views/tables/FeedBinding.h"

#include "framework/core/LangUtils.h"

namespace veldrane {
namespace {

std::string_view kindName(const Value& value) {
    constexpr std::string_view kNames[] = {"nil", "boolean", "number", "string", "table", "function", "object"};
    return kNames[static_cast<std::size_t>(value.kind())];
}

} // namespace

void FeedBinding::init() {
    TableBinding::init();
    viewModel()->on<PullRefreshEvent>(std::function<void()>(guard([this] { pullRefresh(); })));
}

void FeedBinding::bind(rml::Element& element) {
    takeFormatter(viewModel()->get(FORMATTER_PROPERTY));
    trackSource(viewModel()->get(SRC_PROPERTY));
    rebuild();
    TableBinding::bind(element);
    followWhileBound(SRC_PROPERTY, [this](const Value& source) {
        trackSource(source);
        rebuild();
    });
    followWhileBound(FORMATTER_PROPERTY, [this](const Value& formatter) {
        takeFormatter(formatter);
        rebuild();
    });
}

void FeedBinding::unbind() {
    // The source is let go first, so its changes no longer reach the rows. The rows themselves
    // stay in the view model until the next bind rebuilds them.
    trackSource({});
    TableBinding::unbind();
}

void FeedBinding::trackSource(const Value& source) {
    _tracking.disconnect();
    _source = source;
    safe_assert(!source || FeedSource::isFeedSource(source),
                "feed source is expected to be a \"Watcher\" object, %s given", kindName(source));
    // Only a `Watcher` can be followed. A plain list is read once per rebuild, so later edits to
    // it do not show by themselves.
    if (const Ref<Watcher> feeds = source.as<Watcher>())
        _tracking = feeds->addListener(guard([this](const Watcher::Change& change) { onSourceChange(change); }));
}

void FeedBinding::takeFormatter(const Value& formatter) {
    _formatter = formatter.as<FeedCellFormatterInterface>();
    if (_formatter)
        _cell_binders = _formatter->GetTemplates();
}

void FeedBinding::rebuild() {
    clear();
    if (!_formatter)
        return;
    const Ref<Watcher> feeds = _source.as<Watcher>();
    for (int position = 0; const Value& feed : feeds ? feeds->items() : _source.items())
        addCell(++position, feed);
}

void FeedBinding::onSourceChange(const Watcher::Change& change) {
    // The source counts from 0 and the table from 1, so a change at index 0 concerns row 1.
    const int position = static_cast<int>(change.index) + 1;
    if (!_formatter)
        return;
    if (change.operation == Watcher::OperationInsert)
        addCell(position, change.value);
    else if (change.operation == Watcher::OperationUpdate)
        refreshCell(position, change.value);
    else if (change.operation == Watcher::OperationRemove)
        remove(position);
}

void FeedBinding::addCell(int position, const Value& feed) {
    fillOnBind(*insertTemplate(_formatter->GetTemplateId(feed), position), feed);
}

void FeedBinding::refreshCell(int position, const Value& feed) {
    const Ref<TableviewCell> cell = viewModel()->entry(position).as<TableviewCell>();
    if (!cell)
        return;
    // A row's template is fixed when it is made. With the same template the row stays and is
    // filled again, and with another one it is replaced at the same position.
    if (cell->templateId() == _formatter->GetTemplateId(feed))
        return fillOnBind(*cell, feed);
    remove(position);
    addCell(position, feed);
}

void FeedBinding::fillOnBind(TableviewCell& cell, const Value& feed) const {
    // Callbacks run in the order they were added, so after an update the newest feed is written
    // last.
    cell.onBind([formatter = _formatter, feed](ViewModel& row) { formatter->SetFeed(row, feed); });
}

void FeedBinding::pullRefresh() {
    const Ref<FeedSource> source = _source.as<FeedSource>();
    if (!source)
        return log::info("feed source is not setup, cannot pull refresh this feed");
    const Ref<ViewModel> model = viewModel();
    // The begin callback runs inside `pull`, while `model` is in scope, so it may hold a
    // reference. The end callback can come after this method has returned, so it captures no local
    // by reference.
    source->pull([&model] { model->fireEvent(*make<FeedPullBeginEvent>()); },
                 model->guard([fired = model.get()] { fired->fireEvent(*make<FeedPullEndEvent>()); }));
}

} // namespace veldrane
