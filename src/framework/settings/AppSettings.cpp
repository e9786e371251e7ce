#include "framework/settings/AppSettings.h"

#include "base/Runtime.h"
#include "framework/settings/PersistentDataStore.h"

namespace veldrane::AppSettings {
namespace {

struct State final : Singleton<State> {
    PersistentDataStore store{"AppSettings"};
};

} // namespace

std::optional<std::string> Get(std::string_view key) {
    return State::GetInstance().store.get(key);
}

bool Set(std::string_view key, const Value& value) {
    PersistentDataStore& store = State::GetInstance().store;
    return value.isAbsent() ? store.remove(key) : store.set(key, value.toString());
}

} // namespace veldrane::AppSettings
