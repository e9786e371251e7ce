/*
 * Carries out the use of a bundle item, from the first checks to the server request. Register
 * enters one helper for both bundle types in the chest table, and that helper is the way in. It
 * hands over to offerBundle, which refuses the use, sends the request at once, or leaves the
 * sending to a popup's callback.
 */
#include "game/research/BundleItemUse.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/items/BaseBundle.h"
#include "game/items/catalogue/use/UseTables.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/LinearResearch.h"
#include "game/research/LinearResearchBundle.h"

#include <algorithm>

namespace veldrane::BundleItemUse {

namespace {

using namespace UseSteps;

/// What follows a batch is shown by its progress model.
void use_bundle_item(const Use& use, const Fields& level) {
    NetRequest request = queued(withoutBuy(use.request("inventory", "use_bundle_item")));
    // Clears whatever callback the request holds. A base bundle then gets one that shows the
    // result and a toast, while other types go out with none.
    request.callback = {};
    if (use.item().type() == FavorItem::kTypeBaseBundle) {
        request.callback = [use, showResult = BaseBundle::GetItemUsedCallback(level)](const Value&) {
            showResult();
            use.toast("bundleitem_toast_title", {"bundleitem_toast_desc", {{"name", use.item().localizedName()}}},
                      Sounds::itemUse);
        };
    }
    send(std::move(request));
}

// Content that is not a base bundle gives a null lookup and does not count as unusable, so only a
// nested bundle can block the use.
bool isUnusableBundle(const CountMap::value_type& content) {
    const auto* bundle = BaseBundle::GetByUID(content.first);
    return bundle && !bundle->isUsable();
}

/// A research that the sheets lack is left for the server to judge.
bool overshootsResearch(const Fields& level) {
    const LinearResearch* research = LinearResearch::GetByUID(level.text("linear_research_uid"_k));
    if (!research || level.text("operation"_k) != LinearResearchBundle::OPERATION_ADD)
        return false;
    // Without active research the current level counts as 0. With a maximum of 10, level 8 plus 3
    // makes 11 and overshoots, while 8 plus 2 just reaches 10 and does not.
    const auto active = research->getActiveResearchInfo(HeroesSourceContext::CreateLegacyContext());
    return (active ? active->current_total_level : 0) + level.integer("level"_k) > research->getTotalMaxLevel();
}

void offerBundle(const Use& use) {
    // A single unusable bundle among the contents refuses the whole use, before anything is sent.
    const CountMap contents = use.item().getBundleItems();
    if (std::ranges::any_of(contents, isUnusableBundle))
        return showMessage("citypopup_notice_title", "bundleitem_cannot_use_message");

    const Fields level = LinearResearchBundle::GetSingleLinearResearchData(contents);
    // Captures copies, because a popup may call this after offerBundle has returned.
    const auto request = [use, level] { use_bundle_item(use, level); };
    if (!level.exists()) {
        showMessage("citypopup_notice_title", "bundleitem_use_warning_message", [use, request] {
            Popup::LoadModal("bundle_item_popup.rml",
                             {{"favor_item", &use.item()}, {"request_cb", Value::function(request)}});
        });
    } else if (overshootsResearch(level)) {
        // Confirming sends the request; declining runs the use's own error callback instead.
        CommonPopups::YesNo({.title = "favoritem_linear_research_title",
                             .content = "favoritem_linear_research_content",
                             .show_confirm_desc = true,
                             .yes_func = request,
                             .no_func = use.data._onError});
    } else {
        request();
    }
}

void useBundleHelper(const Use& use) {
    if (GameFeatureProvince::isActive("ItemBundlesFeature"))
        offerBundle(use);
    else
        showError("citypopup_notice_title", "bundleitem_cannot_use_message");
    // Reached on both branches, and without waiting for the answer to a popup that offerBundle has
    // opened.
    use.release();
}

constexpr UseTables::Entry kChestHelpers[] = {
    {FavorItem::kTypeBaseBundle, useBundleHelper},
    {FavorItem::kTypeBatchBundle, useBundleHelper},
};

} // namespace

void Register() {
    UseTables::Add(UseTables::Table::ChestHelper, kChestHelpers);
}

} // namespace veldrane::BundleItemUse
