/*
 * Converts a use's data between the fields that C++ reads and the parameter table that documents
 * pass.
 */
#include "game/items/catalogue/use/UseData.h"

namespace veldrane {

UseData UseData::FromValue(const Value& params) {
    UseData data{.callback = OutcomeCallback::FromValue(params["callback"_k]),
                 ._onError = OutcomeCallback::FromValue(params["_onError"_k]),
                 .favor_type = params["favor_type"_k].text(),
                 .use_count = params["use_count"_k].optionalNumber()};
    // Anything but a function leaves the callback empty, and `releaseButton` then does nothing.
    if (const Value release = params["_releaseStoreButton"_k]; release.isFunction())
        data._releaseStoreButton = [release] { release(); };
    if (params.isTable())
        data.context = params.table()->copy();
    return data;
}

// Works on a copy, so the shared context stays untouched. The fields are written after it and win
// over context entries of the same name; an empty `favor_type` leaves the context's own in place.
Value UseData::toValue() const {
    Value params = context.isTable() ? Value(context.table()->copy()) : Value::map();
    params.set("callback"_k, callback.toValue());
    params.set("_onError"_k, _onError.toValue());
    params.set("_releaseStoreButton"_k, _releaseStoreButton ? Value::function(_releaseStoreButton) : Value());
    params.set("use_count"_k, use_count);
    if (!favor_type.empty())
        params.set("favor_type"_k, favor_type);
    return params;
}

void UseData::releaseButton() const {
    if (_releaseStoreButton)
        _releaseStoreButton();
}

} // namespace veldrane
