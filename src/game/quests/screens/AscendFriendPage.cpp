/*
 * Shows a friend campaign and lets the player send invitations by name. Loading takes the campaign
 * and the invite item from the parameters, and show() then draws everything from the current
 * records. Changes to invitations, campaigns or the inventory call show() again, while invite()
 * reports its progress in the status line only.
 */
#include "game/quests/screens/AscendFriendPage.h"

#include "base/Markup.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/views/MVC.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/views/ViewModel.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/quests/gifts/AscendFriendCampaign.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane::AscendFriendPage {
namespace {

// Indexed by an invitation's state, as is AscendFriendInvite::StateStringKey, so both must keep
// the same order. State 1 takes the class "friend_accepted" and the text at index 1.
constexpr std::string_view kStateClass[] = {"pending", "accepted", "declined"};

class Page final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"campaign_name", MVC::TEXT},    {"campaign_ends", MVC::TEXT},
                {"invites_left", MVC::TEXT},     {"invitee_name"},
                {"status", MVC::TEXT},           {"invites", MVC::TEXT},
                {"invites_empty", MVC::VISIBLE}, {"invite_button", MVC::VISIBLE}};
    }

private:
    void onLoad(const Value& params) override {
        _campaign = params["campaign"_k].as<AscendFriendCampaign>();
        // Only the uid is kept, and show() looks the item up afresh to get the current count.
        if (const Ref<FavorItem> item = params["invite_item"_k].as<FavorItem>())
            _itemUid = item->uid();
        child("invite_button").onClick([this] { invite(); });
        // Each of these three can change the page: the rows, the running state or the number of
        // invites left.
        listen(AscendFriendInvite::_addClassListener([this] { show(); }));
        listen(AscendFriendCampaign::_addClassListener([this] { show(); }));
        listen(EmpireInventory::_addClassListener([this] { show(); }));
        show();
    }

    // Rewrites every part it is responsible for and keeps nothing from the previous draw, so it
    // can run at any time and any number of times. The status line and the name field are left
    // alone, which spares what the player is typing.
    void show() {
        const StaticClass* definitions = StaticData::FindClass("AscendFriendCampaignData");
        // The definition is found by the class's name at run time; if the campaign, the class or
        // the entry is absent, the title falls back to a general text.
        const StaticData* definition =
            _campaign && definitions ? definitions->Get(_campaign->campaign_data_id()) : nullptr;
        child("campaign_name").setText(definition ? definition->getName() : "ascend_friend");
        const bool running = _campaign && _campaign->isActive();
        // The time left is worked out at each draw and held at 0 or above: an end at 1000 seen at
        // 1012 gives 0, not -12.
        child("campaign_ends")
            .setText(running ? Value::list({"ascend_friend_ends",
                                            {{"time", NumberFormatter::formatTimer(
                                                          std::max(0.0, _campaign->end_time() - serverTime()))}}})
                             : Value("ascend_friend_over"));
        const FavorItem* item = FavorItem::GetByUID(_itemUid);
        // An item that cannot be found counts as none left, which also hides the invite button.
        const double left = item ? item->getCount() : 0;
        child("invites_left").setText("ascend_friend_invites_left", {{"count", numberToText(left)}});
        child("invite_button").setVisible(running && left > 0);

        Markup rows;
        std::vector<Ref<AscendFriendInvite>> invites = AscendFriendInvite::GetAll();
        // Oldest invitation first. The sort works on the page's own vector of Refs.
        std::ranges::sort(invites, [](const Ref<AscendFriendInvite>& a, const Ref<AscendFriendInvite>& b) {
            return a->number("invited_at"_k) < b->number("invited_at"_k);
        });
        for (const Ref<AscendFriendInvite>& invite : invites) {
            const auto state = static_cast<std::size_t>(invite->state());
            rows += markup("<div id='invite_{}' class='row friend_invite'><div class='grow'>{}</div>"
                           "<div class='bold friend_{}'>{}</div></div>",
                           invite->integer("invitee_id"_k), invite->text("invitee_name"_k), kStateClass[state],
                           localize(AscendFriendInvite::StateStringKey[state]));
        }
        child("invites").setMarkup(rows);
        child("invites_empty").setVisible(invites.empty());
    }

    void invite() {
        // An input without an element reads as an empty name and ends in the same message as a
        // blank one. Trimming makes a name of spaces count as empty too.
        const Ref<rml::Element> field = child("invitee_name").getImpl();
        const std::string name(strings::trim(field ? field->GetValue() : std::string()));
        if (name.empty() || !_campaign) {
            child("status").setText("ascend_friend_needs_name");
            return;
        }
        child("status").setText("ascend_friend_sending");
        // The answer comes later, so the callback captures its own copy of the name and still
        // shows the one that was sent, even if the field has changed since.
        NetController::GetInstance().netRequest(
            {.controller = "ascend_friend",
             .action = "invite",
             .params = {{"campaign_data_id", _campaign->campaign_data_id()}, {"invitee_name", name}},
             .callback = guard([this, name](const Value&) {
                 // The field is cleared only on success; after a refusal the typed name stays for
                 // another try. The element is fetched again, as it may be gone by now.
                 if (const Ref<rml::Element> input = child("invitee_name").getImpl())
                     input->SetValue("");
                 child("status").setText("ascend_friend_sent", {{"name", name}});
             }),
             // The page tells the refusal in its own status line.
             ._onError = guard([this](const NetError& error) { child("status").setText(error.error); }),
             ._noqueue = true,
             ._silent = true});
    }

    Ref<AscendFriendCampaign> _campaign;
    // Stays empty when the page is opened without an invite item.
    std::string _itemUid;
};

} // namespace

void Register() {
    MVCView::Register<Page>("ascend_friend");
}

} // namespace veldrane::AscendFriendPage
