/*
 * Turns the JSON text of a bank into a `BankDescription`, filling in defaults and rejecting the
 * whole text at the first event without a sound.
 */
#include "platform/audio/Bank.h"

#include "base/Json.h"

namespace veldrane::audio {
namespace {

Parameters readParameters(const Value& table) {
    Parameters parameters;
    for (const auto& [name, value] : table.fields())
        parameters[name] = value.isText() ? ParameterValue(value.text()) : value.number();
    return parameters;
}

} // namespace

std::optional<BankDescription> BankDescription::Parse(std::string_view text, std::string& error) {
    const std::optional<Value> root = json::decode(text, &error);
    if (!root)
        return std::nullopt;
    // A list passes for a table too, so it has to be excluded separately.
    if (!root->isTable() || root->isList()) {
        error = "it is not a JSON object";
        return std::nullopt;
    }

    BankDescription bank{.globalParameters = readParameters((*root)["parameters"])};
    const Value buses = (*root)["buses"];
    for (const Value& bus : buses.items())
        bank.buses.push_back(bus.text());
    const Value events = (*root)["events"];
    for (const auto& [name, event] : events.fields()) {
        if (!event["sound"].isText()) {
            error = "the event " + name + " names no sound";
            return std::nullopt;
        }
        // An event that gives just its sound plays on "SFX" at volume 1.
        bank.events[name] = {.name = name,
                             .sound = event["sound"].text(),
                             .bus = event["bus"].text("SFX"),
                             .volume = event["volume"].number(1),
                             .loop = event["loop"].truthy(),
                             .parameters = readParameters(event["parameters"]),
                             .volumeParameter = event["volumeParameter"].text()};
        // Listed here so that `AudioSystem::readBank` creates the bus even if "buses" leaves it
        // out, and `prepareEvent` then finds it. Repeats do no harm, since `addBus` keeps an
        // existing bus.
        bank.buses.push_back(bank.events[name].bus);
    }
    return bank;
}

} // namespace veldrane::audio
