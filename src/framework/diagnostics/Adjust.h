/*
 * Declares an attribution event that is filled step by step, and the functions that send it or add
 * parameters for the session. Sending reads the event through a const reference and leaves its
 * fields as they were, so parameters added for one send are part of the next one too.
 */
#pragma once

#include "base/Value.h"

#include <map>

namespace veldrane {

using AdjustParameters = std::map<std::string, std::string>;

/// One event for the attribution service. It can be changed and sent again.
class AdjustEvent {
public:
    explicit AdjustEvent(std::string eventToken) : _eventToken(std::move(eventToken)) {}

    void setRevenue(double amount, std::string currency);
    void setTransactionId(std::string id) { _transactionId = std::move(id); }
    void setCallbackId(std::string id) { _callbackId = std::move(id); }
    void addCallbackParameter(const std::string& key, std::string value) {
        _callbackParameters[key] = std::move(value);
    }
    void addCallbackParameters(const AdjustParameters& parameters);
    void addPartnerParameter(const std::string& key, std::string value) { _partnerParameters[key] = std::move(value); }
    void addPartnerParameters(const AdjustParameters& parameters);

    Value data() const;
    void send() const;

private:
    // Fixed at construction, since no setter changes it.
    std::string _eventToken;
    AdjustParameters _callbackParameters;
    AdjustParameters _partnerParameters;
    // Empty until set, which keeps an event without revenue apart from one with a revenue of 0.
    std::optional<double> _revenue;
    std::optional<std::string> _currency;
    std::optional<std::string> _transactionId;
    std::optional<std::string> _callbackId;
};

/// What the game adds to `platform::Attribution`.
namespace Adjust {

void trackEvent(const AdjustEvent& event);
void addSessionCallbackParameters(const AdjustParameters& parameters);
void addSessionPartnerParameters(const AdjustParameters& parameters);

} // namespace Adjust

} // namespace veldrane
