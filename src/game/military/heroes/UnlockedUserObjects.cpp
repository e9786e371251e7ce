#include "game/military/heroes/UnlockedUserObjects.h"

#include "framework/net/NetController.h"

#include <string>

namespace veldrane::UnlockedUserObjects {

void GetByType(std::string_view objectType, std::function<void(const Value& unlocked)> callback,
               std::function<void()> onError) {
    NetController::GetInstance().netRequest({
        .controller = "inventory",
        .action = "get_unlocked_objects",
        .params = {{"object_type", std::string(objectType)}},
        .callback =
            [callback = std::move(callback)](const Value& data) {
                // Anything but a map of ids is read as nothing unlocked, so that the defaults still show.
                const Value objects = data["objects"_k];
                callback(objects.isTable() ? objects : Value::map());
            },
        ._onError =
            [onError = std::move(onError)](const NetError&) {
                if (onError)
                    onError();
            },
        ._noqueue = true,
    });
}

} // namespace veldrane::UnlockedUserObjects
