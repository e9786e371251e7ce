/*
 * Gives the toast system this game's answers: whether a toast shows, how its item list and
 * portrait are filled in, and which markup stands for an item. The two special handlers change the
 * toast in place, and leave it as it is when the field they look for is absent.
 */
#include "game/hud/ToastsVariant.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/settings/GameSettings.h"
#include "game/items/icons/ItemDenom.h"
#include "game/military/heroes/CapturedHero.h"
#include "platform/input/SoftKeyboard.h"

namespace veldrane {

namespace {

/// From a toast's title to the game option that must be on for it to show.
constexpr std::pair<std::string_view, std::string_view> kToastOptions[] = {
    {"alliance_research_donate_toast_title", "alliance_research_toast"},
    {"alliance_territory_donate_toast_title", "alliance_research_toast"},
    {"alliancewarcontroller_toast_defense_began_title", "display_first_toast_war"},
};

} // namespace

bool ToastsVariant::should_ignore_toast(const Toast& toast) const {
    // A title outside the table is not ignored. The two donation titles share one option, so
    // turning that off silences both.
    for (const auto& [title, option] : kToastOptions) {
        if (title == toast.unlocalized_title)
            return !GameSettings::IsBinaryOptionOn(option);
    }
    return false;
}

bool ToastsVariant::shouldSuppressToasts() const {
    return input::SoftKeyboard::GetInstance().isActive() || TutorialHooks::GetInstance().isActive();
}

void ToastsVariant::applyPreSubstitutionSpecialHandling(Toast& toast) const {
    const Value pairs = toast.content_data["nameable_pairs"_k];
    if (!pairs)
        return;
    // Text that does not decode counts as an empty value instead of stopping the toast.
    const Value quantities = json::decode(pairs.view()).value_or(Value());
    std::vector<std::string> entries;
    for (const auto& [uid, quantity] : quantities.fields()) {
        const StaticData* item = StaticData::FetchByUID(uid);
        // An item that is unknown or has no name is left out. The others become a localized name,
        // a colon and a shortened quantity, and the entries are joined by commas.
        if (item && !item->getName().empty())
            entries.push_back(localize(item->getName()) + ":" + NumberFormatter::abbreviateNum(quantity.number()));
    }
    toast.content_data.set("nameable_pairs"_k, strings::join(entries, ","));
}

void ToastsVariant::applyPostSubstitutionSpecialHandling(Toast& toast) const {
    // If no portrait is found, the image name is cleared, so an earlier image does not stay on the
    // toast.
    if (const Value portrait = toast.content_data["portrait_id"_k])
        toast.image_name =
            CapturedHero::get_captured_hero_portrait(toast.content_data["gender"_k].text(), portrait.integer())
                .value_or("");
}

std::optional<Markup> ToastsVariant::getItemDenom(std::string_view itemUid, std::string_view fallbackImage) const {
    if (!GameFeatureProvince::isActive("ItemDenomToastsFeature"))
        return std::nullopt;
    return itemUid.empty() ? ItemDenom::ForceItemImage(fallbackImage) : ItemDenom::GenerateRML(itemUid);
}

} // namespace veldrane
