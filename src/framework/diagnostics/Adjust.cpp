/*
 * Collects the token, parameters and optional fields of an event into one table and passes it as
 * JSON text to the platform's attribution service. An event's own parameters stay in the event
 * object until it is sent, while session parameters go straight to the service, one call for each
 * pair.
 */
#include "framework/diagnostics/Adjust.h"

#include "base/Json.h"
#include "platform/device/ExternalServices.h"

namespace veldrane {

namespace {

Value toTable(const AdjustParameters& parameters) {
    Value table = Value::map();
    for (const auto& [key, value] : parameters)
        table.set(key, value);
    return table;
}

} // namespace

// Takes both values in one call, so an event has an amount and a currency or neither.
void AdjustEvent::setRevenue(double amount, std::string currency) {
    _revenue = amount;
    _currency = std::move(currency);
}

// Goes through the single-pair method, so a key that is already there gets the new value: {a: 1}
// followed by {a: 2} leaves a = 2.
void AdjustEvent::addCallbackParameters(const AdjustParameters& parameters) {
    for (const auto& [key, value] : parameters)
        addCallbackParameter(key, value);
}

void AdjustEvent::addPartnerParameters(const AdjustParameters& parameters) {
    for (const auto& [key, value] : parameters)
        addPartnerParameter(key, value);
}

Value AdjustEvent::data() const {
    return {{"eventToken", _eventToken},
            {"callbackParameters", toTable(_callbackParameters)},
            {"partnerParameters", toTable(_partnerParameters)},
            {"revenue", _revenue},
            {"currency", _currency},
            {"transactionId", _transactionId},
            {"callbackId", _callbackId}};
}

void AdjustEvent::send() const {
    Adjust::trackEvent(*this);
}

void Adjust::trackEvent(const AdjustEvent& event) {
    platform::Attribution::GetInstance().trackEvent(json::encode(event.data()));
}

void Adjust::addSessionCallbackParameters(const AdjustParameters& parameters) {
    for (const auto& [key, value] : parameters)
        platform::Attribution::GetInstance().addSessionCallbackParameter(key, value);
}

void Adjust::addSessionPartnerParameters(const AdjustParameters& parameters) {
    for (const auto& [key, value] : parameters)
        platform::Attribution::GetInstance().addSessionPartnerParameter(key, value);
}

} // namespace veldrane
