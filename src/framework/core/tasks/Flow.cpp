/*
 * Chains steps by handing each one a `done` that starts the next.
 */
#include "framework/core/tasks/Flow.h"

#include <memory>
#include <utility>

namespace veldrane::flow {
namespace {

void runFrom(std::shared_ptr<const std::vector<Step>> steps, std::size_t position, Done done) {
    // The lambda's copies keep the list and the final `done` alive while a step is pending. An
    // empty list is done at once.
    if (position < steps->size())
        (*steps)[position]([=] { runFrom(steps, position + 1, done); });
    else if (done)
        done();
}

} // namespace

Step run(std::function<void()> function) {
    return [function = std::move(function)](const Done& done) {
        function();
        if (done)
            done();
    };
}

Step serial(std::vector<Step> steps) {
    // Each start begins at position 0 and shares only the constant list, so the step can be
    // started more than once.
    return [shared = std::make_shared<const std::vector<Step>>(std::move(steps))](Done done) {
        runFrom(shared, 0, std::move(done));
    };
}

} // namespace veldrane::flow
