#include "framework/diagnostics/KavrinMetrics.h"

#include "base/NotBuilt.h"

namespace veldrane::KavrinMetrics {

void buildDeviceInfo() {
    NOT_BUILT("KavrinMetrics::buildDeviceInfo");
}

void configure(const Value& /*serverRecord*/) {
    NOT_BUILT("KavrinMetrics::configure");
}

void push(std::string_view /*id*/, const Value& /*data*/) {
    NOT_BUILT("KavrinMetrics::push");
}

void publishTrafficFigures() {
    NOT_BUILT("KavrinMetrics::publishTrafficFigures");
}

void publishEngineStartup() {
    NOT_BUILT("KavrinMetrics::publishEngineStartup");
}

void publishContentIntegrityCheck() {
    NOT_BUILT("KavrinMetrics::publishContentIntegrityCheck");
}

} // namespace veldrane::KavrinMetrics
