#include "game/social/vip/VipPage.h"

#include "base/Markup.h"
#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/app/utils/BonusText.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/items/catalogue/use/FavorTableViewPopupVariant.h"
#include "game/items/icons/ItemDenom.h"
#include "game/quests/gifts/GiftRecords.h"

#include <algorithm>
#include <cmath>

namespace veldrane::VipPage {
namespace {

/// The bonus's own name and value where the sheet of named bonuses has it; a benefit that only the VIP levels know,
/// such as opening several chests at once, has a text of its own and shows its count.
std::pair<std::string, std::string> benefitText(const std::string& uid, double value) {
    const StaticClass* bonuses = StaticData::FindClass("NamedBonus");
    if (const StaticData* bonus = bonuses ? bonuses->GetByUID(uid) : nullptr)
        return {localize(bonus->getName()), localizeBonusByUID(value, uid, true)};
    return {localize("vip_benefit_" + uid), value == 1 ? localize("vip_benefit_unlocked") : numberToText(value)};
}

void showBenefits(const Subtree& page, std::string_view listId, const CountMap& benefits) {
    page.removeChildren(listId);
    for (const auto& [uid, value] : benefits) {
        const auto [name, amount] = benefitText(uid, value);
        page.append(listId, markup("<div id='benefit_{}_{}' class='row'><div class='grow'>{}</div>"
                                   "<div class='bold'>{}</div></div>",
                                   listId, uid, name, amount));
    }
}

/// What the gift package holds at the player's level. The server opens a package of level 0 as one of level 1, so
/// the page shows that one.
Markup giftContents() {
    const Value gift = EmpireGiftPackage::GetGiftInfoByLevel(std::max(1, EmpireGiftPackage::GetGiftLevel()));
    Markup rows;
    for (const auto& [uid, amount] : gift["rewards"_k].fields()) {
        const StaticData* item = StaticData::FetchByUID(uid);
        rows += markup(
            "<div id='vip_gift_{}' class='row'><div class='vip-gift-icon tiny_icon'>{}</div><div class='grow'>{}</div>"
            "<div class='bold'>x{}</div></div>",
            uid, ItemDenom::GenerateRML(uid), item ? localize(item->getName()) : std::string(uid),
            numberToText(amount.number()));
    }
    return rows;
}

/// The VIP page: the level, the points towards the next, how long VIP holds, the level's benefits beside the next
/// one's, and the gift package, which opens again each time its refresh time has passed. The buttons of the points and
/// of the time, which the document wires itself, open the item table on those items; the points button takes no taps
/// at the highest level.
class Page final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("vip_title"); });
        onClick("vip_gift_open", [this] {
            EmpireGiftPackage::OpenGiftPackage();
            showGift();
        });
        listenTo<EmpireGiftPackage>([this] {
            setMarkup("vip_gift_rewards", giftContents());
            showGift();
        });
        every(1, [this] { showGift(); });
        listenTo<SyncedUserVip>([this] { show(); });
        observe(SyncedUserVip::VIP_LEVEL_UP_NOTIFICATION, [this](const Notification&) { show(); });
        show();
        setMarkup("vip_gift_rewards", giftContents());
        showGift();
    }

    /// A player who never opened the package has no record of it yet, and may open it.
    void showGift() const {
        const bool ready = !EmpireGiftPackage::current() || EmpireGiftPackage::IsReady();
        setVisible("vip_gift_open", ready);
        setEnabled("vip_gift_open", !EmpireGiftPackage::hasActiveRequest());
        setVisible("vip_gift_timer", !ready);
        if (!ready)
            setLocalizedText("vip_gift_timer", "vip_gift_next",
                             {{"time", NumberFormatter::formatTimer(EmpireGiftPackage::GetRemainingTime())}});
    }

    void show() const {
        const Ref<SyncedUserVip> vip = SyncedUserVip::current();
        const int level = vip ? vip->vip_level() : 0;
        const double points = vip ? vip->vip_points() : 0;
        setMarkup("vip_badge", SyncedUserVip::getVipRML(level));
        setLocalizedText("vip_level", "vip_level_text", {{"level", level}});
        FavorTableViewPopupVariant::UpdateVipTimer(document());

        const VipLevel* current = VipLevel::Get(level);
        const VipLevel* next = VipLevel::Get(level + 1);
        const double floor = current ? current->number("points"_k) : 0;
        const double goal = next ? next->number("points"_k) : floor;
        const double share = next && goal > floor ? std::clamp((points - floor) / (goal - floor), 0.0, 1.0) : 1.0;
        setProperty("bar_fill", "width", numberToText(std::round(share * 100)) + "%");
        if (next)
            setLocalizedText("bar_label", "vip_points_progress",
                             {{"points", numberToText(points)}, {"goal", numberToText(goal)}});
        else
            setLocalizedText("bar_label", "vip_already_max");
        setEnabled("vip_add_points", next != nullptr);

        showBenefits(*this, "benefits_now", current ? current->benefits() : CountMap{});
        setVisible("benefits_now_empty", !current || current->benefits().empty());
        setVisible("next_section", next != nullptr);
        showBenefits(*this, "benefits_next", next ? next->benefits() : CountMap{});
        if (next)
            setLocalizedText("next_section", "vip_benefits_next", {{"level", level + 1}});
    }
};

} // namespace

void Register() {
    Documents::Register<Page>(SyncedUserVip::kPage);
}

} // namespace veldrane::VipPage
