/*
 * Joins three models into one list with indexes from 1: headers, then items, then footers. Reads
 * and the `did...` calls go down through `_convertKey`, which turns a list index into a part and
 * an index within it. Changes come up through `forward`, which adds the number of rows before the
 * part and fires them again.
 */
#include "framework/ui/lists/BookendModel.h"

namespace veldrane {

BookendModel::BookendModel(Ref<WatcherModel> items) : _table_model(items ? std::move(items) : make<WatcherModel>()) {
    forward(*_headers, [] { return 0; });
    forward(*_table_model, [this] { return headerCount(); });
    forward(*_footers, [this] { return footerStart() - 1; });
}

void BookendModel::forward(WatcherModel& part, std::function<int()> rowsBefore) {
    _forwarding += part.addTableListener([this, rowsBefore = std::move(rowsBefore)](const Change& change) {
        // A listener may drop the last outside reference while the event is being fired.
        const Ref<BookendModel> alive(this);
        _fireEvent({change.value, change.old, change.operation, change.index + rowsBefore()});
    });
}

// With 2 headers and 5 items, `footerStart()` is 8: index 2 is header 2, index 3 is item 1 and
// index 8 is footer 1.
BookendModel::Place BookendModel::_convertKey(int index) const {
    if (index <= headerCount())
        return {*_headers, index};
    if (index < footerStart())
        return {*_table_model, index - headerCount()};
    return {*_footers, index - footerStart() + 1};
}

Value BookendModel::getItem(int index) const {
    const Place place = _convertKey(index);
    Value row = place.part.getItem(place.index);
    // Items are left as they are; only a bookend without a template id gets one.
    if (_table_model != &place.part && row.object() && !row["template_id"_k])
        row.set("template_id"_k, _headers == &place.part ? _header_template : _footer_template);
    return row;
}

void BookendModel::didUpdate(int index, const Value& item) {
    const Place place = _convertKey(index);
    place.part.didUpdate(place.index, item);
}

void BookendModel::didInsert(int index, const Value& item) {
    const Place place = _convertKey(index);
    place.part.didInsert(place.index, item);
}

Value BookendModel::didRemove(int index) {
    const Place place = _convertKey(index);
    return place.part.didRemove(place.index);
}

int BookendModel::countBeforeInsert() const {
    return _headers->countBeforeInsert() + _table_model->countBeforeInsert() + _footers->countBeforeInsert();
}

int BookendModel::countBeforeRemove() const {
    return _headers->countBeforeRemove() + _table_model->countBeforeRemove() + _footers->countBeforeRemove();
}

} // namespace veldrane
