#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

/// Whole-container shorthands. Wherever one takes a function, a pointer to a member serves as well.
namespace veldrane::collections {

template <class Range> using ElementOf = std::remove_cvref_t<decltype(*std::begin(std::declval<Range&>()))>;

template <class Function, class Range>
using ResultOf = std::remove_cvref_t<std::invoke_result_t<Function&, const ElementOf<Range>&>>;

template <class Range, class T> bool contains(const Range& range, const T& value) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

/// The address of the first element that passes the test, or null.
template <class Range, class Test> auto* findIf(Range& range, Test test) {
    const auto found = std::find_if(std::begin(range), std::end(range), std::ref(test));
    return found == std::end(range) ? nullptr : &*found;
}

template <class Range, class Test> int count_if(const Range& range, Test test) {
    return static_cast<int>(std::count_if(std::begin(range), std::end(range), std::ref(test)));
}

/// The address of the map's value for the key, or null.
template <class Map, class Key> auto* lookup(Map& map, const Key& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

template <class Map, class Key>
typename Map::mapped_type valueOr(const Map& map, const Key& key, typename Map::mapped_type fallback = {}) {
    const auto* value = lookup(map, key);
    return value ? *value : fallback;
}

template <class Range, class Test> std::vector<ElementOf<Range>> filter_values(const Range& range, Test test) {
    std::vector<ElementOf<Range>> kept;
    std::copy_if(std::begin(range), std::end(range), std::back_inserter(kept), std::ref(test));
    return kept;
}

template <class Range, class Function> auto map_values(const Range& range, Function function) {
    std::vector<ResultOf<Function, Range>> results;
    for (const auto& element : range)
        results.push_back(std::invoke(function, element));
    return results;
}

template <class Map> std::vector<typename Map::key_type> keys(const Map& map) {
    return map_values(map, &Map::value_type::first);
}

template <class Map> std::vector<typename Map::mapped_type> values(const Map& map) {
    return map_values(map, &Map::value_type::second);
}

/// Appends `more` to the list.
template <class T, class Range> void merge_values(std::vector<T>& list, const Range& more) {
    list.insert(list.end(), std::begin(more), std::end(more));
}

/// The first of each group of equal elements, in order. Quadratic: meant for short lists.
template <class Range> std::vector<ElementOf<Range>> unique(const Range& range) {
    std::vector<ElementOf<Range>> kept;
    for (const auto& element : range) {
        if (!contains(kept, element))
            kept.push_back(element);
    }
    return kept;
}

template <class Range, class Function> auto group_by(const Range& range, Function keyOf) {
    std::map<ResultOf<Function, Range>, std::vector<ElementOf<Range>>, std::less<>> groups;
    for (const auto& element : range)
        groups[std::invoke(keyOf, element)].push_back(element);
    return groups;
}

template <class Range, class Function = std::identity> double sum(const Range& range, Function amountOf = {}) {
    double total = 0;
    for (const auto& element : range)
        total += std::invoke(amountOf, element);
    return total;
}

/// Reverses one key of `sort_by`.
template <class Function> struct Descending {
    Function key;
};

namespace detail {

template <class Function, class T> int compareBy(const Function& key, const T& a, const T& b) {
    const auto& left = std::invoke(key, a);
    const auto& right = std::invoke(key, b);
    return left < right ? -1 : right < left ? 1 : 0;
}

template <class Function, class T> int compareBy(const Descending<Function>& reversed, const T& a, const T& b) {
    return compareBy(reversed.key, b, a);
}

} // namespace detail

/// A "less" that lets the first key that differs decide: `sort_by(Descending{&Row::tier}, &Row::name)`.
template <class... Keys> auto sort_by(Keys... keys) {
    return [=](const auto& a, const auto& b) {
        int order = 0;
        ((order = order != 0 ? order : detail::compareBy(keys, a, b)), ...);
        return order < 0;
    };
}

/// The elements that lie farthest in each direction; `bottom` has the least y.
template <class Point> struct Bounds {
    Point left, right, bottom, top;
};

/// The extremes among elements with an `x` and a `y`; nothing for an empty range.
template <class Range> std::optional<Bounds<ElementOf<Range>>> GetBounds(const Range& points) {
    const auto first = std::begin(points);
    const auto last = std::end(points);
    if (first == last)
        return std::nullopt;
    const auto byX = [](const auto& a, const auto& b) { return a.x < b.x; };
    const auto byY = [](const auto& a, const auto& b) { return a.y < b.y; };
    return {{*std::min_element(first, last, byX), *std::max_element(first, last, byX),
             *std::min_element(first, last, byY), *std::max_element(first, last, byY)}};
}

/// Wraps a function so that it is computed once for each list of arguments. Copies share what was remembered.
template <class Result, class... Args> std::function<Result(Args...)> cached(std::function<Result(Args...)> function) {
    using Results = std::map<std::tuple<std::remove_cvref_t<Args>...>, Result>;
    return [function = std::move(function), results = std::make_shared<Results>()](Args... args) {
        if (const Result* known = lookup(*results, typename Results::key_type(args...)))
            return *known;
        return results->emplace(typename Results::key_type(args...), function(args...)).first->second;
    };
}

} // namespace veldrane::collections
