#include "base/Sort.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace veldrane {

std::vector<std::size_t> sortedOrder(std::size_t count, FunctionRef<bool(std::size_t, std::size_t)> less) {
    std::vector<std::size_t> order(count);
    std::vector<std::size_t> merged(count);
    std::iota(order.begin(), order.end(), std::size_t{0});

    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t start = 0; start < count; start += 2 * width) {
            const std::size_t middle = std::min(start + width, count);
            const std::size_t end = std::min(middle + width, count);
            std::size_t left = start;
            std::size_t right = middle;
            for (std::size_t out = start; out < end; ++out) {
                const bool takeRight = left == middle || (right < end && less(order[right], order[left]));
                merged[out] = order[takeRight ? right++ : left++];
            }
        }
        order.swap(merged);
    }
    return order;
}

namespace {

using BytesLess = FunctionRef<bool(const void*, const void*)>;

/// Merges the neighbouring runs of `width` items of [begin, end) from `from` into `to`.
void mergePass(const std::byte* from, std::byte* to, std::size_t begin, std::size_t end, std::size_t width,
               std::size_t size, BytesLess less) {
    for (std::size_t start = begin; start < end; start += 2 * width) {
        const std::size_t middle = std::min(start + width, end);
        const std::size_t stop = std::min(middle + width, end);
        std::size_t left = start;
        std::size_t right = middle;
        for (std::size_t out = start; out < stop; ++out) {
            const bool takeRight = left == middle || (right < stop && less(from + right * size, from + left * size));
            std::memcpy(to + out * size, from + (takeRight ? right++ : left++) * size, size);
        }
    }
}

} // namespace

void mergeSortBytes(void* items, std::size_t count, std::size_t size, BytesLess less) {
    if (count < 2)
        return;
    std::vector<std::byte> buffer(count * size);
    auto* from = static_cast<std::byte*>(items);
    std::byte* to = buffer.data();

    // The narrow passes run block by block, each block while it is still in the processor's cache. Their runs never
    // cross the edge of a block, so they merge exactly what passes over the whole range would.
    constexpr std::size_t kBlockBytes = 64 * 1024;
    std::size_t block = 1;
    while (block < count && 2 * block * size <= kBlockBytes)
        block *= 2;
    for (std::size_t begin = 0; begin < count; begin += block) {
        std::byte* in = from;
        std::byte* out = to;
        for (std::size_t width = 1; width < block; width *= 2) {
            mergePass(in, out, begin, std::min(begin + block, count), width, size, less);
            std::swap(in, out);
        }
    }
    for (std::size_t width = 1; width < block; width *= 2)
        std::swap(from, to);

    for (std::size_t width = block; width < count; width *= 2) {
        mergePass(from, to, 0, count, width, size, less);
        std::swap(from, to);
    }
    if (from != items)
        std::memcpy(items, from, count * size);
}

} // namespace veldrane
