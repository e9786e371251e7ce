/*
 * Lists the alliance members other than the player and sends the chosen one the gift. onLoad
 * fetches the members and fill turns them into rows, which setBusy later locks while send waits
 * for its answer. Success closes the view before it calls the opener's callback and shows the
 * confirmation; an error leaves the view open for another try.
 */
#include "game/items/catalogue/screens/GiftRecipientsView.h"

#include "base/Numbers.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/CommonPopups.h"

namespace veldrane::GiftRecipientsView {

namespace {

/// The alliance's other members, each with a button that sends them what the chest holds. `item_id` and `use_count`
/// name the chests; `callback` hears the server's answer and `_onError` its refusal.
class GiftRecipients final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"status", MVC::TEXT},
                {"members",
                 MVC::TABLE({{"name", MVC::TEXT}, {"detail", MVC::TEXT}, {"gift_btn", MVC::STATE("disabled")}})}};
    }

private:
    void onLoad(const Value& params) override {
        // Kept because send reads the item, the count and both callbacks from it long after onLoad
        // has returned.
        _params = params;
        child("status").setText("gift_recipients_loading");
        NetController::GetInstance().netRequest(
            {.controller = "alliance",
             .action = "get_members",
             .callback = guard([this](const Value& reply) { fill(reply["members"_k]); }),
             ._noqueue = true});
    }

    void fill(const Value& members) {
        const std::int64_t self = NetSession::GetCurrent().getUserId();
        for (const Value& member : members.items()) {
            const std::int64_t userId = member["user_id"_k].integer64();
            // The player is in the member list too and must not be offered as a recipient.
            if (userId == self)
                continue;
            const Ref<ViewModel> row = child("members").insert();
            row->child("name").setText(member["name"_k].text());
            row->child("detail").setText("gift_recipient_power", {{"power", comma_format(member["power"_k].number())}});
            row->child("gift_btn").onClick([this, userId] { send(userId); });
            // setBusy reaches the buttons through this list, and the status line below uses it to
            // tell whether anyone is left. In an alliance with no one but the player it stays
            // empty and the "none" text appears.
            _rows.push_back(row);
        }
        child("status").setText(_rows.empty() ? "gift_recipients_none" : "gift_recipients_choose");
    }

    /// One gift at a time: the buttons wait for the answer.
    void setBusy(bool busy) {
        for (const Ref<ViewModel>& row : _rows)
            row->child("gift_btn").set("disabled"_k, busy);
    }

    void send(std::int64_t userId) {
        // Locks the buttons of all rows, not just the tapped one, before the request leaves, so
        // that a second recipient cannot be tapped meanwhile.
        setBusy(true);
        // A missing `use_count` sends one chest.
        NetRequest request{.controller = "giftable_inventory",
                           .action = "use_giftable_treasures_item",
                           .params = {{"item_id", _params["item_id"_k]},
                                      {"total_count", _params["use_count"_k].number(1)},
                                      {"recipient_user_id", userId}},
                           ._noqueue = true};
        request.callback = guard([this](const Value& response) {
            AudioEngine::GetInstance().playSound(Sounds::itemChest);
            // Taken out of the parameters before close, since it is called after the view has
            // gone.
            const Value callback = _params["callback"_k];
            close();
            if (callback.isFunction())
                callback(response);
            CommonPopups::Ok({.title = "send_gift_popup_title", .description = "send_gift_popup_desc"});
        });
        request._onError = guard([this](const NetError& error) {
            // Unlocked before the opener hears of the error, so the player can choose again
            // whatever that handler does.
            setBusy(false);
            if (const Value onError = _params["_onError"_k]; onError.isFunction())
                onError(error.payload);
        });
        NetController::GetInstance().netRequest(std::move(request));
    }

    Value _params;
    std::vector<Ref<ViewModel>> _rows;
};

} // namespace

void Register() {
    MVCView::Register<GiftRecipients>("giftable_treasure_recipients");
}

} // namespace veldrane::GiftRecipientsView
