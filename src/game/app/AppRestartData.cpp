/*
 * Carries class data across a restart as JSON text. Before it, `Serialize` calls each registered
 * source and `Restart` gives the text to the application with the name of the restore function.
 * For the way back, `Listen` registers `RestoreAppStateData` under that same name, and the table
 * it decodes answers `GetDataForClass`. The sources and the restored data share one singleton.
 */
#include "game/app/AppRestartData.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "platform/app/Application.h"

#include <map>

namespace veldrane {
namespace {

// Used both to send and to receive: if the two names differed, the data would not reach its
// handler.
constexpr const char* kRestartFunction = "RestoreAppStateData";

struct RestartData final : Singleton<RestartData> {
    std::map<std::string, std::function<Value()>> sources;
    Value restored;
};

} // namespace

namespace AppRestartSerializeClassData {

void Add(std::string className, std::function<Value()> getData) {
    // Adding a class name again replaces its earlier source.
    RestartData::GetInstance().sources[std::move(className)] = std::move(getData);
}

std::string Serialize() {
    Value data = Value::map();
    // A class that fails loses its own data and does not stand in the way of the restart.
    for (const auto& [className, getData] : RestartData::GetInstance().sources)
        protect([&] { data.set(className, getData()); });
    return json::encode(data);
}

void Restart() {
    platform::Application::GetInstance().restart({.function = kRestartFunction, .parameters = Serialize()});
}

} // namespace AppRestartSerializeClassData

namespace StoredAppRestartData {

void Listen() {
    platform::Application::GetInstance().setRestartFunction(kRestartFunction, &RestoreAppStateData);
}

void RestoreAppStateData(std::string_view data) {
    Value& restored = RestartData::GetInstance().restored;
    // Text that cannot be decoded leaves an absent value, so data from an earlier call does not
    // linger.
    restored = json::decode(data).value_or(Value());
    if (!restored.isTable())
        log::warning("Ignoring restart data that is not a JSON object");
}

Value GetDataForClass(Key className) {
    return RestartData::GetInstance().restored[className];
}

} // namespace StoredAppRestartData
} // namespace veldrane
