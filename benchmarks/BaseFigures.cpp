/*
 * Times JSON decoding against simdjson, reads from a Value against a hash map, and a Signal's
 * emission against a plain loop, and weighs the heap that a decoded tree holds per byte of its
 * text. The timings are ratios of two pieces of work on the same data, so the machine's own speed
 * largely cancels out.
 */
#include "Figure.h"

#include "base/Json.h"
#include "base/Signal.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <malloc.h>
#include <simdjson.h>

#include <unordered_map>

namespace veldrane::bench {
namespace {

std::string sampleRecords() {
    std::string text = "[";
    for (int i = 0; i < 100'000; ++i) {
        text += fmt::format(R"({{"id":{},"uid":"building_{}","level":{},"ends":{},"action":"upgrade","active":true}},)",
                            i, i, i % 30, 1'700'000'000 + i);
    }
    // Each record ends in a comma, so the last one becomes the closing bracket.
    text.back() = ']';
    return text;
}

std::size_t heapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    // glibc counts large blocks that it maps directly apart from those in its arenas, and a big
    // tree can use both kinds.
    return heap.uordblks + heap.hblkhd;
}

const Figure jsonDecode("json.decode", 8, [] {
    const std::string text = sampleRecords();
    return ratio([&] { benchmark::DoNotOptimize(json::decode(text)); },
                 [&] {
                     simdjson::dom::parser parser;
                     benchmark::DoNotOptimize(parser.parse(text).error());
                 });
});

const Figure jsonMemory("json.memory", 3, [] {
    const std::string text = sampleRecords();
    const std::size_t before = heapInUse();
    const std::optional<Value> records = json::decode(text);
    // The text was made before the first reading and the tree is still alive at the second, so the
    // difference is the tree's.
    return static_cast<double>(heapInUse() - before) / static_cast<double>(text.size());
});

const Figure valueRead("value.read", 1, [] {
    const Value record = {{"id", 1}, {"uid", 2}, {"level", 3}, {"ends", 4}, {"action", 5}, {"active", 6}};
    std::unordered_map<std::string, double> map;
    for (const auto& [key, value] : record.fields())
        map[key] = value.number();
    // Made ahead, so that the map's side does not pay for building strings at each lookup.
    const std::string keys[] = {"id", "level", "active"};

    const auto readValues = [&] {
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(record["id"_k].number() + record["level"_k].number() +
                                     record["active"_k].number());
    };
    const auto readMap = [&] {
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(map.find(keys[0])->second + map.find(keys[1])->second + map.find(keys[2])->second);
    };
    return ratio(readValues, readMap);
});

const Figure signalEmit("signal.emit", 2, [] {
    long total = 0;
    Signal<int> signal;
    std::vector<std::function<void(int)>> plain;
    for (int i = 0; i < 100; ++i) {
        plain.emplace_back([&total](int amount) { total += amount; });
        signal.connect(plain.back()).keep();
    }
    const auto loop = [&] {
        for (const auto& listener : plain)
            listener(1);
    };
    // Either side runs a hundred additions per call, so what remains is the price of going through
    // the signal.
    return ratio([&] { signal(1); }, loop);
});

} // namespace
} // namespace veldrane::bench
