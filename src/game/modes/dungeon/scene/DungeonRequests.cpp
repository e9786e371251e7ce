/*
 * Sends the dungeon run's requests and turns their replies into room changes, popups or the end
 * screen. The state shared between them is in DungeonRunState: request_lock holds off a second
 * descent, potion, chest or boost while one is under way, and isFinishing lets the run be ended
 * only once. Replies to actions within the run are first tested for expiry, which leads to
 * RequestOnDungeonExpiry and from there to the summary. Callbacks run later, when the scene may be
 * gone, so they look it up afresh instead of holding on to it.
 */
#include "game/modes/dungeon/scene/DungeonRequests.h"

#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/scene/DungeonRunState.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/app/Application.h"

namespace veldrane {
namespace {

constexpr std::string_view kController = "dungeon";
constexpr std::string_view kForceLeavePopup = "dungeon_force_leave_popup.rml";
constexpr std::string_view kEndScreen = "dungeon_victory_defeat_popup.rml";
constexpr std::string_view kOkPopup = "dungeon_ok_popup.rml";

NetRequest dungeonRequest(std::string_view action, Value params = {}) {
    return {.controller = std::string(kController),
            .action = std::string(action),
            .params = std::move(params),
            ._noqueue = true};
}

/// A request whose failure the force-leave popup tells, in place of the channel's own notice.
NetRequest forceLeaveRequest(std::string_view action, Value params = {}) {
    // Silencing the request obliges its sender to set an _onError that tells the player of the
    // failure.
    NetRequest request = dungeonRequest(action, std::move(params));
    request._silent = true;
    return request;
}

/// Answers run their callbacks before the records that they change are updated; what reads those records waits.
void afterDeltas(std::function<void()> step) {
    platform::Application::GetInstance().callAtEndOfFrame(std::move(step));
}

// A reply without the field counts as not expired.
bool isExpired(const Value& reply) {
    return reply["expired"_k].truthy();
}

} // namespace

// One instance serves the requests and the navigation alike, so a lock taken here also stops taps
// and swipes on the corridor.
DungeonRunState& DungeonRunState::Get() {
    return Runtime::get<DungeonRunState>();
}

void DungeonRequests::ShowForceLeavePopup(const Value& forceLeave) {
    // The popup is told that the player may re-enter unless the run is already being finished.
    Popup::LoadModal(kForceLeavePopup, Value{{"scene_name", std::string(DungeonScene::kName)},
                                             {"description", forceLeave},
                                             {"reenter", !DungeonRunState::Get().isFinishing}});
}

void DungeonRequests::requestRoomInfo(int direction) {
    // Raised before sending and lowered first thing in both the reply and the error handler, so
    // that no early return below leaves it standing.
    DungeonRunState::Get().is_updating_room = true;
    // The hero's room as the client knows it goes along with the direction.
    NetRequest request = forceLeaveRequest(
        "update_room",
        Value{{"direction", direction}, {"room_x", DungeonHero::getRoomX()}, {"room_y", DungeonHero::getRoomY()}});
    request.callback = [](const Value& reply) {
        DungeonRunState& run = DungeonRunState::Get();
        run.is_updating_room = false;
        // Expiry is looked at before the scene, since the summary is requested even when no
        // dungeon scene is active.
        if (isExpired(reply)) {
            RequestOnDungeonExpiry();
            return;
        }
        if (!DungeonScene::GetActiveDungeonScene())
            return;
        if (reply["error"_k] == "out_of_sync") {
            // The first out-of-sync reply shows the popup and sets the flag; a second in a row
            // clears it and leaves the scene. A good reply in between resets the count, so out of
            // sync, good, out of sync shows the popup twice and does not leave.
            if (run.errorOutOfSync) {
                run.errorOutOfSync = false;
                DungeonScene::LeaveDungeonScene();
            } else {
                run.errorOutOfSync = true;
                ShowForceLeavePopup(reply["force_leave"_k]);
            }
            return;
        }
        run.errorOutOfSync = false;
        // The reply is captured by value because the step runs after this callback has returned.
        // The scene is looked up again inside it, as it may have closed by the end of the frame.
        afterDeltas([reply] {
            if (const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene())
                scene->rooms().updateRoom(reply);
        });
    };
    // A failed request leaves errorOutOfSync as it was, so it neither counts as an out-of-sync
    // reply nor breaks a row of them.
    request._onError = [](const NetError& error) {
        DungeonRunState::Get().is_updating_room = false;
        if (DungeonScene::GetActiveDungeonScene())
            ShowForceLeavePopup(error.payload["force_leave"_k]);
    };
    NetController::GetInstance().netRequest(std::move(request));
}

void DungeonRequests::requestGoNextFloor() {
    DungeonRunState& run = DungeonRunState::Get();
    if (run.request_lock)
        return;
    run.request_lock = true;
    NetRequest request = forceLeaveRequest("go_to_next_floor");
    request.callback = [](const Value& reply) {
        // Released before anything else, so that the expired reply and the missing scene, which
        // both return early, do not keep the lock.
        DungeonRunState::Get().request_lock = false;
        if (isExpired(reply)) {
            RequestOnDungeonExpiry();
            return;
        }
        const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
        if (!scene)
            return;
        scene->rooms().descendTo(reply);
    };
    request._onError = [](const NetError& error) {
        DungeonRunState::Get().request_lock = false;
        if (DungeonScene::GetActiveDungeonScene())
            ShowForceLeavePopup(error.payload["force_leave"_k]);
    };
    NetController::GetInstance().netRequest(std::move(request));
}

void DungeonRequests::requestFinishDungeon(std::optional<bool> eventExpired) {
    DungeonRunState& run = DungeonRunState::Get();
    // Shared with RequestOnDungeonExpiry: whichever of the two comes first ends the run, and the
    // other does nothing. No function here lowers the flag again.
    if (run.isFinishing)
        return;
    run.isFinishing = true;
    // Comes after the flag is raised, so that the HUD is refreshed with the run already marked as
    // finishing.
    if (const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene())
        scene->updateBottomHUDState();
    NetRequest request = dungeonRequest("finish_dungeon");
    request.callback = [eventExpired](const Value& reply) {
        if (reply.empty())
            return;
        Value summary = reply;
        // Without a value the reply's own "expired" field stands; with one it is overwritten, and
        // false is written as well as true.
        if (eventExpired)
            summary.set("expired"_k, *eventExpired);
        ShowDungeonEndScreen(summary);
    };
    // With no summary to show, a failure goes straight out of the scene.
    request._onError = [](const NetError&) { DungeonScene::LeaveDungeonScene(); };
    NetController::GetInstance().netRequest(std::move(request));
}

// Reached when a reply reports that the dungeon has expired. Several replies may report it, but
// only the first asks for the summary; without a current dungeon nothing is sent.
void DungeonRequests::RequestOnDungeonExpiry() {
    DungeonRunState& run = DungeonRunState::Get();
    if (run.isFinishing || !EmpireExplorerDungeon::current())
        return;
    run.isFinishing = true;
    if (const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene())
        scene->updateBottomHUDState();
    // Names the dungeon by the id kept in the run state, unlike finish_dungeon, which carries no
    // parameters.
    NetRequest request = dungeonRequest("get_dungeon_summary", Value{{"dungeon_id", run.cached_dungeon_id}});
    request.callback = [](const Value& reply) {
        // A reply that is not a table is replaced by an empty map, so that the expiry mark can be
        // set and the end screen still opens.
        Value summary = reply.isTable() ? reply : Value::map();
        summary.set("expired"_k, true);
        ShowDungeonEndScreen(summary);
    };
    request._onError = [](const NetError&) { DungeonScene::LeaveDungeonScene(); };
    NetController::GetInstance().netRequest(std::move(request));
}

// Without an element nothing is sent and neither callback runs. An expired reply also skips the
// callback, since the end screen takes over from there.
void DungeonRequests::requestDiscardItem(const Ref<rml::Element>& element, int slot, std::function<void()> callback,
                                         std::function<void()> errCallback) {
    if (!element)
        return;
    // Slots count from 1 and the request's index from 0, so slot 1 is sent as 0 and slot 3 as 2.
    NetRequest request = dungeonRequest("discard_item", Value{{"index", slot - 1}});
    request.callback = [callback](const Value& reply) {
        if (isExpired(reply)) {
            RequestOnDungeonExpiry();
            return;
        }
        if (callback)
            callback();
    };
    request._onError = [errCallback](const NetError&) {
        if (errCallback)
            errCallback();
    };
    WaitRequest(element, std::move(request));
}

// The lock spans the whole use: a second potion tapped before the reply is ignored, without a
// sound.
void DungeonRequests::RequestUsePotion(const Value& params) {
    DungeonRunState& run = DungeonRunState::Get();
    if (run.request_lock)
        return;
    run.request_lock = true;
    NetRequest request = dungeonRequest("use_potion", params);
    request.callback = [](const Value& reply) {
        if (isExpired(reply)) {
            RequestOnDungeonExpiry();
            return;
        }
        AudioEngine::GetInstance().playSound(Sounds::itemUse);
        DungeonRunState::Get().request_lock = false;
    };
    request._onError = [](const NetError& error) {
        // The lock is not released here but by the popup's callback, so that no other locked
        // action starts while the message is up.
        Popup::LoadModal(kOkPopup,
                         Value{{"title", localize("net_error_message")},
                               {"description", localize(error.error, error.payload)},
                               {"callback", Value::function([] { DungeonRunState::Get().request_lock = false; })}});
    };
    // The popup above tells the failure, so the channel's own notice is held back.
    request._silent = true;
    AudioEngine::GetInstance().playSound(Sounds::miscBtn);
    NetController::GetInstance().netRequest(std::move(request));
}

void DungeonRequests::requestOpenChest() {
    DungeonRunState& run = DungeonRunState::Get();
    if (run.request_lock)
        return;
    // Played after the lock test, so that repeated taps on the chest do not repeat the sound.
    AudioEngine::GetInstance().playSound(Sounds::dungeonChestOpen);
    run.request_lock = true;
    NetRequest request = forceLeaveRequest("open_chest", Value{{"forced_index", 0}});
    // The lock stays with the found-item popup, which releases it when it closes.
    request.callback = [](const Value& reply) {
        if (isExpired(reply)) {
            RequestOnDungeonExpiry();
            return;
        }
        if (const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene())
            scene->chest().revealChest(reply);
    };
    request._onError = [](const NetError& error) { ShowForceLeavePopup(error.payload["force_leave"_k]); };
    NetController::GetInstance().netRequest(std::move(request));
}

// Sends the same action as requestOpenChest, told apart by a forced_index of 1 instead of 0. Here
// the lock ends with the reply, as no found-item popup is opened to take it over.
void DungeonRequests::requestUseBoost() {
    DungeonRunState& run = DungeonRunState::Get();
    if (run.request_lock)
        return;
    run.request_lock = true;
    NetRequest request = forceLeaveRequest("open_chest", Value{{"forced_index", 1}});
    request.callback = [](const Value& reply) {
        DungeonRunState::Get().request_lock = false;
        if (isExpired(reply))
            RequestOnDungeonExpiry();
    };
    // The lock is released before the popup opens, unlike after a failed potion, where it waits
    // for the popup's callback.
    request._onError = [](const NetError& error) {
        DungeonRunState::Get().request_lock = false;
        ShowForceLeavePopup(error.payload["force_leave"_k]);
    };
    NetController::GetInstance().netRequest(std::move(request));
}

void DungeonRequests::ShowDungeonEndScreen(Value sumData) {
    DungeonRunState& run = DungeonRunState::Get();
    // The lost moves count only while a defeat is pending, and the mark is cleared at once. With 3
    // lost moves pending this screen gets 3, and a later one gets 0 unless the mark is set again.
    const double lostMoves = run.endScreenInfo.dungeonDefeatPending ? run.endScreenInfo.lostMoves : 0;
    run.endScreenInfo.dungeonDefeatPending = false;
    // Opens on whatever scene is active, not only on the dungeon's, so a summary that arrives
    // after the player has left is still shown.
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    if (!active)
        return;
    active->loadDocument(kEndScreen, Value{{"sum_data", std::move(sumData)}, {"lost_moves", lostMoves}});
}

} // namespace veldrane
