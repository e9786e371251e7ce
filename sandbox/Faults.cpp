/*
 * Holds the faults a test has added and applies the first one that matches a request's name and
 * has uses left. Used-up faults stay in the list but are passed over.
 */
#include "sandbox/Faults.h"

#include "base/Strings.h"

#include <limits>
#include <stdexcept>

namespace veldrane::sandbox {
namespace {

HttpReply::Delivery deliveryOf(const std::string& mode) {
    if (mode == "respond")
        return HttpReply::Delivery::Whole;
    if (mode == "truncate")
        return HttpReply::Delivery::Truncated;
    if (mode == "stall")
        return HttpReply::Delivery::Stalled;
    if (mode == "drop")
        return HttpReply::Delivery::Dropped;
    if (mode == "delay")
        return HttpReply::Delivery::Delayed;
    if (mode == "drip")
        return HttpReply::Delivery::Dripped;
    throw std::invalid_argument("Unknown mode: " + mode);
}

} // namespace

void Faults::add(const Value& params) {
    // The mode is checked while the fault is being built, so an unknown one throws before the list
    // changes. Without a count the fault lasts practically until clear.
    _faults.push_back({.match = params["match"].text(),
                       .reply = {.status = params["status"].integer(500),
                                 .body = params["body"].text(),
                                 .delivery = deliveryOf(params["mode"].text()),
                                 .delay = params["seconds"].number()},
                       .remaining = params["count"].integer(std::numeric_limits<int>::max())});
}

HttpReply Faults::apply(const std::string& name, FunctionRef<HttpReply()> serve) {
    for (Fault& fault : _faults) {
        if (fault.remaining <= 0 || !strings::contains(name, fault.match))
            continue;
        --fault.remaining;
        // Only "respond" answers without calling serve. The other modes keep serve's status and
        // body and take just the delivery and delay from the fault.
        HttpReply reply = fault.reply.delivery == HttpReply::Delivery::Whole ? fault.reply : serve();
        reply.delivery = fault.reply.delivery;
        reply.delay = fault.reply.delay;
        return reply;
    }
    return serve();
}

} // namespace veldrane::sandbox
