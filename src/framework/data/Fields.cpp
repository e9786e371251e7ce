#include "framework/data/Fields.h"

namespace veldrane {

namespace {

template <class T> std::vector<T> readItems(const Value& list, std::optional<T> (Value::*read)() const) {
    std::vector<T> result;
    for (const Value& item : list.items()) {
        if (std::optional<T> converted = (item.*read)())
            result.push_back(std::move(*converted));
    }
    return result;
}

} // namespace

std::optional<std::string> Fields::nonEmptyText(Key key) const {
    std::optional<std::string> found = optionalText(key);
    return found == "" ? std::nullopt : found;
}

std::vector<std::string> Fields::texts(Key key) const {
    return readItems(field(key), &Value::optionalText);
}

std::vector<double> Fields::numbers(Key key) const {
    return readItems(field(key), &Value::optionalNumber);
}

std::vector<int> Fields::integers(Key key) const {
    return readItems(field(key), &Value::optionalInteger);
}

std::vector<Fields> Fields::rows(Key key) const {
    std::vector<Fields> result;
    for (const Value& item : field(key).items()) {
        if (item.isTable())
            result.emplace_back(item);
    }
    return result;
}

} // namespace veldrane
