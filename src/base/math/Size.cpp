/*
 * Divides SizeI values with both components going through one check, so n / size throws when
 * either w or h is zero, and a size divided by zero throws too.
 */
#include "base/math/Size.h"

#include "base/Errors.h"

namespace veldrane {
namespace {

double divide(double dividend, double divisor) {
    if (divisor == 0)
        throw ScriptError("SizeI_MT.__div invalid args");
    return dividend / divisor;
}

} // namespace

SizeI SizeI::operator/(double n) const {
    return {divide(w, n), divide(h, n)};
}

SizeI operator/(double n, const SizeI& size) {
    return {divide(n, size.w), divide(n, size.h)};
}

} // namespace veldrane
