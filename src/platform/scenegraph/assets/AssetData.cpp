#include "platform/scenegraph/assets/AssetData.h"

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Strings.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>
#include <pugixml.hpp>

namespace veldrane::scenegraph {

namespace {

constexpr int kDeepestNesting = 32;
/// Keeps whatever is computed from an asset's numbers finite.
constexpr double kLargestNumber = 1e9;

Value convert(const pugi::xml_node& element, int depth) {
    if (depth > kDeepestNesting)
        throw AssetError("its elements are nested too deeply");

    Value record = Value::map();
    for (const pugi::xml_attribute& attribute : element.attributes())
        record.set(attribute.name(), attribute.value());
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (!record[child.name()].isTable())
            record.set(child.name(), Value::list());
        record[child.name()].table()->push(convert(child, depth + 1));
    }
    return record;
}

} // namespace

AssetData AssetData::FromJson(std::string_view text) {
    std::string error;
    const std::optional<Value> value = json::decode(text, &error);
    if (!value)
        throw AssetError(error);
    if (!value->isTable() || value->isList())
        throw AssetError("it does not hold a JSON object");
    return AssetData(*value);
}

AssetData AssetData::FromXml(std::string_view text, std::initializer_list<std::string_view> rootTags) {
    pugi::xml_document document;
    if (const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size()); !result)
        throw AssetError(fmt::format("{} at byte {}", result.description(), result.offset));
    const pugi::xml_node root = document.document_element();
    if (std::ranges::find(rootTags, root.name()) == rootTags.end())
        throw AssetError(fmt::format("its root element must be <{}>", *rootTags.begin()));
    return AssetData(convert(root, 0), root.name());
}

AssetData AssetData::operator[](std::string_view name) const {
    if (isPresent() && (!_value.isTable() || _value.isList()))
        fail("must be a record");
    return AssetData(_value[name], std::string(name));
}

std::vector<AssetData> AssetData::items() const {
    if (isPresent() && !_value.isList())
        fail("must be a list");
    std::vector<AssetData> result;
    for (const Value& item : _value.items())
        result.emplace_back(item, _label);
    return result;
}

std::vector<AssetData> AssetData::fields() const {
    if (isPresent() && (!_value.isTable() || _value.isList()))
        fail("must be a record");
    std::vector<AssetData> result;
    for (const auto& [name, field] : _value.fields())
        result.emplace_back(field, name);
    return result;
}

std::string AssetData::text(std::optional<std::string_view> fallback) const {
    if (!isPresent() && fallback)
        return std::string(*fallback);
    if (!_value.isText())
        fail("must be a text");
    return _value.text();
}

double AssetData::number(std::optional<double> fallback) const {
    if (!isPresent() && fallback)
        return *fallback;
    const std::optional<double> result = _value.optionalNumber();
    if (!result || std::abs(*result) > kLargestNumber)
        fail("must be a number of at most nine digits");
    return *result;
}

double AssetData::positive(std::optional<double> fallback) const {
    const double result = number(fallback);
    if (result < kF32Tolerance)
        fail("must be above zero");
    return result;
}

bool AssetData::flag(bool fallback) const {
    if (!isPresent())
        return fallback;
    return _value.isBool() ? _value.truthy() : choice({"false", "true"}) == 1;
}

std::vector<double> AssetData::numbers(std::size_t least, std::size_t most) const {
    const Value list =
        _value.isText() ? Value::listOf(strings::split(_value.view(), " ", strings::EmptyParts::Skip)) : _value;
    if (!list.isList() || list.size() < least || list.size() > most)
        fail(least == most ? fmt::format("must be {} numbers", least)
                           : fmt::format("must be {} to {} numbers", least, most));
    std::vector<double> result;
    for (const Value& item : list.items())
        result.push_back(AssetData(item, _label).number());
    return result;
}

Vector3f AssetData::vector(const Vector3f& fallback) const {
    if (!isPresent())
        return fallback;
    const std::vector<double> n = numbers(2, 3);
    return {n[0], n[1], n.size() > 2 ? n[2] : fallback.z};
}

ColorB AssetData::color(const ColorB& fallback) const {
    if (!isPresent())
        return fallback;
    const std::vector<double> n = numbers(3, 4);
    return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 255};
}

std::optional<SizeF> AssetData::size() const {
    if (!isPresent())
        return {};
    const std::vector<double> n = numbers(2, 2);
    return SizeF(n[0], n[1]);
}

std::optional<RectF> AssetData::rect() const {
    if (!isPresent())
        return {};
    const std::vector<double> n = numbers(4, 4);
    return RectF(n[0], n[1], n[2], n[3]);
}

std::size_t AssetData::choice(std::initializer_list<std::string_view> options) const {
    if (!isPresent())
        return 0;
    const auto* found = std::find(options.begin(), options.end(), _value.view());
    if (found == options.end())
        fail("must be one of " + strings::join({options.begin(), options.end()}, ", "));
    return static_cast<std::size_t>(found - options.begin());
}

void AssetData::fail(std::string_view complaint) const {
    throw AssetError(fmt::format("'{}' {}", _label, complaint));
}

} // namespace veldrane::scenegraph
