/*
 * Puts the popups for using items in front of the player and routes their answers back into the
 * use. A confirmation either passes a count on or fails the use, and a teleport goes to
 * UseSteps::dispatch only from its popup's callback. Where a popup does not open, its callbacks
 * cannot run, so the confirmation and teleport paths fail the use themselves. The chest functions
 * at the end decide from a response what there is to show.
 */
#include "game/items/catalogue/use/FavorItemVariant.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/city/monsters/MonsterToggle.h"
#include "game/items/catalogue/use/Use.h"

namespace veldrane::FavorItemVariant {

namespace {

using Confirm = std::function<void(double)>;

// Asks yes or no about a count that is already chosen. Index 1 is the yes button; any other index,
// closing included, fails the use.
CommonPopups::MessageParams sliderQuestion(const Use& use, double count, Confirm confirm) {
    return {.title = "confirmation_title",
            .description = {"speed_up_slider_description", {{"amount", count}, {"name", use.item().localizedName()}}},
            .buttons = {{.text = "btn_no", .styleClass = "cancel"}, {.text = "btn_yes"}},
            .overrideCloseButton = true,
            .callback = [=](int index) { index == 1 ? confirm(count) : use.fail(); }};
}

// Offers all or one: with a count of 1200 the first button confirms 1200 and the second confirms
// 1. Closing has its own index, which must be tested first, or it would be taken for the second
// button.
CommonPopups::MessageParams allOrOneQuestion(const Use& use, double count, Confirm confirm) {
    const auto label = [](double items) { return localize("use_n_button", {{"n_items", comma_format(items)}}); };
    return {
        .title = "store_use_button",
        .description = {"store_use_n_resources_description", {{"use_n_items", label(count)}, {"item_count", count}}},
        .buttons = {{.text = label(count)}, {.text = label(1)}},
        .overrideCloseButton = true,
        .callback = [=](int index) {
            index == CommonPopups::kCloseButton ? use.fail() : confirm(index == 0 ? count : 1);
        }};
}

} // namespace

void LoadUseMultipleConfirmModal(const Use& use, double count, std::function<void(double)> confirm) {
    // Both builders share one signature, so the feature switch only picks which of them is called.
    const auto question = GameFeatureProvince::isActive("SliderFeature") ? sliderQuestion : allOrOneQuestion;
    if (!CommonPopups::Message(question(use, count, std::move(confirm))))
        use.fail();
}

void ShowMultipleSuccessModal(std::string_view titleKey, const DisplayText& description, std::string_view image,
                              std::string_view uid) {
    Popup::LoadModal(
        "open_x_resource_popup.rml",
        {{"title", localize(titleKey)}, {"description", description.toValue()}, {"image", image}, {"uid", uid}});
}

void RequestUseMonsterRecruit(const Use& use) {
    const CountMap contents = use.item().contents();
    // Only the first entry of the contents is looked at, and empty contents give an empty uid.
    std::string rankUid = contents.empty() ? "" : contents.begin()->first;
    // A uid that names a toggle with a maximum rank is replaced by that rank's uid; otherwise it
    // goes to the popup unchanged.
    if (const MonsterToggle* toggle = MonsterToggle::GetByUID(rankUid); toggle && toggle->getMaxRank())
        rankUid = toggle->getMaxRank()->uid();
    Popup::LoadModal("bestiary_crate_popup.rml", {{"item_id", use.item().id()},
                                                  {"item_count", use.available()},
                                                  {"possible_rank_uid", rankUid},
                                                  {"custom_callback", use.data.callback.toValue()}});
}

void requestUseTeleport(const Use& use) {
    const Ref<City> city = City::current();
    // Only the random teleport is barred by this state of the city; other teleport types go on to
    // the popup.
    if (use.item().type() == FavorItem::kTypeRandomTeleport && city && city->isInvadingWonderAreaOnly()) {
        UseSteps::showError("error_title", "cannot_use_random_teleport_when_invading_wonder_area_only");
        return use.releaseAndFail();
    }
    // Holds its own copy of the use, as it runs after this function has returned. Payment or
    // ownership is therefore checked when the player confirms, not when the popup opens.
    const auto teleport = [use] {
        UseSteps::dispatch(use);
        AudioEngine::GetInstance().playSound(Sounds::itemTeleport);
    };
    const auto popup =
        Popup::LoadModal("teleport_random_teleport_popup.rml", {{"item_id", use.item().id()},
                                                                {"buy", use.buy},
                                                                {"item_type", use.item().type()},
                                                                {"cancel_func", use.data._onError.toValue()},
                                                                {"callback", Value::function(teleport)}});
    if (!popup)
        use.fail();
}

void ShowPopupOnChestOpened(const Value& response, const Value& rewards, std::optional<int> itemId) {
    // With a response, both of its reward fields must be empty for the chest to count as empty,
    // and the separate rewards are not looked at.
    const bool isEmpty =
        response ? response["rewards"_k].empty() && response["ordered_rewards"_k].empty() : rewards.empty();
    // Without an item id nothing is shown, whatever the rewards.
    if (itemId && !isEmpty)
        Popup::LoadModal("random_chest_popup.rml", {{"resp", response}, {"rewards", rewards}, {"chest_id", itemId}});
}

// A total of 1 gives false, 2 or more gives true.
bool ShouldShowSelectChestOpenedPopup(const Value& response) {
    return response["total_count"_k].number() > 1;
}

} // namespace veldrane::FavorItemVariant
