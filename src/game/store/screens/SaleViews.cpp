/*
 * Fills the small views that sale documents place in their layouts. Each view declares the element
 * names it works with, and its fill or onLoad writes item data, texts or attributes into them
 * through the view's model. Register ties each class to the name by which a layout asks for it.
 * Item rows and the highlighted item share one helper, so both depend on the same three element
 * names.
 */
#include "game/store/screens/SaleViews.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/MVCView.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/costs/ItemShop.h"

namespace veldrane::SaleViews {

namespace {

// Works on a table row as well as on a whole view, as both use these three names. An item without
// static data shows its uid as the name and an empty image source, so a sale with an unknown item
// still gets its row.
void showItem(ViewModel& cell, const std::string& uid, double amount) {
    const StaticData* item = StaticData::FetchByUID(uid);
    cell.child("item_icon").setSrc(item ? item->getImage() : std::string());
    cell.child("item_name").setText(item ? item->text("name"_k) : uid);
    cell.child("item_amount").setText(NumberFormatter::abbreviateNum(amount));
}

} // namespace

// All four are optional, so a layout may leave out the parts it does not show.
ViewDeclaration FeaturedItem::Elements() {
    return {{"item_icon", MVC::IMAGE, MVC::OPTIONAL},
            {"item_name", MVC::TEXT, MVC::OPTIONAL},
            {"item_amount", MVC::TEXT, MVC::OPTIONAL},
            {"item_claimed", MVC::VISIBLE, MVC::OPTIONAL}};
}

void FeaturedItem::fill(const std::string& uid, double amount, bool claimed) {
    showItem(model(), uid, amount);
    child("item_claimed").setVisible(claimed);
}

// The highlighted item is a nested view, found by the name that Register gives FeaturedItem, so
// the two strings must match.
ViewDeclaration SaleContents::Elements() {
    return {
        {"highlighted_item", MVC::VISIBLE, MVC::OPTIONAL, MVC::VIEW("featured_item")},
        {"sale_items", MVC::TABLE({{"item_icon", MVC::IMAGE}, {"item_name", MVC::TEXT}, {"item_amount", MVC::TEXT}})}};
}

// Beside a highlighted item in a sale that is not featured, five items and a smallItems of 3 give
// three rows; 2.9 is cut to 2, and 0 gives none. Without a highlighted item, or in a featured
// sale, all five show.
void SaleContents::fill(const Value& items, std::int64_t, const Value& highlighted, double smallItems, bool featured) {
    ViewModel& list = child("sale_items");
    list.clear();
    int shown = 0;
    for (const Value& item : items.items()) {
        // Beside a highlighted item only the small ones show, unless the sale is featured.
        if (highlighted && !featured && shown == static_cast<int>(smallItems))
            break;
        showItem(*list.insert(), item["uid"_k].text(), item["count"_k].number());
        ++shown;
    }
    child("highlighted_item").setVisible(highlighted.isPresent());
    if (highlighted)
        if (const Ref<FeaturedItem> big = child("highlighted_item").view<FeaturedItem>())
            big->fill(highlighted["uid"_k].text(), highlighted["count"_k].number(), false);
}

ViewDeclaration InfoTooltip::Elements() {
    return {{"tooltip_headline", MVC::TEXT}, {"tooltip_text", MVC::TEXT}, {"tooltip_close"}};
}

void InfoTooltip::onLoad(const Value& params) {
    child("tooltip_headline").setText(params["headline"_k].text());
    child("tooltip_text").setText(params["text"_k].text());
    child("tooltip_close").onClick([this] { close(); });
}

ViewDeclaration CharacterDisplay::Elements() {
    return {MVC::ATTRIBUTE("environment"), MVC::ATTRIBUTE("node"), MVC::ATTRIBUTE("prefab"),
            MVC::ATTRIBUTE("driven_key")};
}

void CharacterDisplay::fill(const std::string& environment, const std::string& node, const std::string& heroPrefab,
                            const std::string& cameraKey) {
    model().set("environment"_k, environment);
    model().set("node"_k, node);
    model().set("prefab"_k, heroPrefab);
    model().set("driven_key"_k, cameraKey);
}

ViewDeclaration SimpleBulletList::Elements() {
    return {{"simple_bulletlist", MVC::TABLE({{"simple_bulletlist_text", MVC::TEXT}})}};
}

void SimpleBulletList::setLines(const std::vector<std::string>& lines) {
    ViewModel& list = child("simple_bulletlist");
    list.clear();
    for (const std::string& line : lines)
        list.insert()->child("simple_bulletlist_text").setText(line);
}

ViewDeclaration DailyLoginSalesPreview::Elements() {
    return {{"preview_title", MVC::TEXT},
            {"preview_days", MVC::TABLE({{"preview_day", MVC::TEXT}, {"preview_rewards", MVC::TEXT}})},
            {"preview_close"}};
}

void DailyLoginSalesPreview::onLoad(const Value& params) {
    // Bound before the streak is looked at, so that a preview without one can still be closed.
    child("preview_close").onClick([this] { close(); });
    const Ref<StaticData> streak = params["streak"_k].as<StaticData>();
    if (!streak)
        return;
    child("preview_title").setText(localize(streak->text("name"_k)));
    ViewModel& days = child("preview_days");
    days.clear();
    // Raised just before it is shown, so the first step reads as day 1.
    int day = 0;
    for (const Fields& step : streak->rows("steps"_k)) {
        // Joins the step's rewards into one line: two of one item and five of another read "A x2,
        // B x5". An item without static data appears by its uid.
        std::string rewards;
        for (const auto& [uid, amount] : step.counts("rewards"_k)) {
            const StaticData* item = StaticData::FetchByUID(uid);
            // An item's name may begin with a number of its own ("1 Hour Speed-Up"), so the count follows it.
            rewards += (rewards.empty() ? "" : ", ") + (item ? localize(item->text("name"_k)) : uid) + " x" +
                       NumberFormatter::abbreviateNum(amount);
        }
        const Ref<ViewModel> row = days.insert();
        row->child("preview_day").setText(localize("daily_login_preview_day", {{"day", ++day}}));
        row->child("preview_rewards").setText(rewards);
    }
}

ViewDeclaration GetFavorButton::Elements() {
    return {{"get_favor_button"}};
}

// The handler captures nothing, so it does not depend on this view or on the sale that shows it.
void GetFavorButton::onBind() {
    child("get_favor_button").onClick([] { ItemShop::OpenGoldStore({}, BIClientController::kReferrerGoldStore); });
}

void Register() {
    MVCView::Register<FeaturedItem>("featured_item");
    // One class serves both layouts, so an element added to it as required has to be in each.
    MVCView::Register<SaleContents>("full_screen_sale_contents");
    MVCView::Register<SaleContents>("horizontal_sale_contents");
    MVCView::Register<InfoTooltip>("info_tooltip");
    MVCView::Register<CharacterDisplay>("character_display_rtt");
    MVCView::Register<SimpleBulletList>("simple_bulletlist");
    MVCView::Register<GetFavorButton>("get_favor_button");
    MVCView::Register<DailyLoginSalesPreview>("daily_login_sales_preview");
}

} // namespace veldrane::SaleViews
