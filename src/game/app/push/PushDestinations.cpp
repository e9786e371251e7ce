#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/GotoManager.h"
#include "game/app/push/PushNotificationHandler.h"

namespace veldrane {

namespace {

/// The note's data names the destination by its uid, and the rest of it (such as an `action`) is what the destination
/// is to do there.
bool handleGoto(std::string_view, const Value& qd) {
    const Value data = PushDestinations::DecodedData(qd, "goto");
    if (!data)
        return false;
    const std::vector<GotoManager::Entry> entries = GotoManager::GetInstance().getDestinations(data["uid"_k].text());
    if (entries.empty())
        return false;
    const GotoManager::Entry& entry = entries.front();
    const auto info = entry.destination->destinationInfo(entry.uid);
    entry.goWithParams(data, [info] {
        if (!info)
            return;
        // A note is followed while the resume's sync is being announced, and other listeners of that announcement
        // empty the toast queue. The toast therefore waits for the scheduler's next turn, when they have all run.
        TaskScheduler::GetInstance().spawn(
            [title = info->title, desc = info->desc] { Toasts::pushToastLocalize(title, desc); });
    });
    return true;
}

} // namespace

PushDestinations::PushDestinations() {
    _locations["goto_dest"] = handleGoto;
}

void PushDestinations::Add(std::string_view location, PushNotificationHandler::Destination destination) {
    GetInstance()._locations.insert_or_assign(std::string(location), std::move(destination));
}

void PushDestinations::PushOnNavigationScene(std::string_view name, Value params) {
    if (const Ref<UINavScene> navigation = UINavScene::GetInstance())
        navigation->pushDocument(name, std::move(params));
    Popup::PullAllToFront();
}

Value PushDestinations::DecodedData(const Value& qd, std::string_view destination) {
    const Value data = qd["data"_k];
    const Value decoded = data.isText() ? json::decode(data.text()).value_or(Value()) : Value();
    if (!decoded.isTable() || decoded.isList()) {
        log::warning("PushNotification: Missing data when attempting to navigate to %s", destination);
        return {};
    }
    return decoded;
}

} // namespace veldrane
