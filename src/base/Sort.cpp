#include "base/Sort.h"

#include <algorithm>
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

} // namespace veldrane
