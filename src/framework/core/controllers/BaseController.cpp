#include "framework/core/controllers/BaseController.h"

#include <vector>

namespace veldrane::Controllers {
namespace {

struct Registered {
    std::vector<void (*)()> initializers;
};

} // namespace

void detail::add(void (*initialize)()) {
    Runtime::get<Registered>().initializers.push_back(initialize);
}

void InitializeAll() {
    // By position, since a controller may register others.
    const auto& initializers = Runtime::get<Registered>().initializers;
    for (std::size_t position = 0; position < initializers.size(); ++position)
        initializers[position]();
}

} // namespace veldrane::Controllers
