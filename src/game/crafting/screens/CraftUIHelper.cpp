/*
 * Builds markup for the crafting pages from plain values and looks up their feature flags and
 * particle effects. Nothing here keeps changing state: the functions return markup, a flag or a
 * pointer into a constant table, or act on the document or popup at once. The largest part is the
 * stat overview, which sums the ranges of the parts, lets the caller's functions adjust them, and
 * then picks wording and colour from the final numbers.
 */
#include "game/crafting/screens/CraftUIHelper.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/utils/BonusText.h"
#include "game/crafting/CraftSet.h"
#include "game/items/currency/Currency.h"
#include "game/rules/bonuses/Benefits.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "platform/rml/Document.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace CraftUIHelper {

namespace {

Markup statRow(const Markup& left, const Markup& right) {
    return markup("<div class='stat_progressbar'><div class='left'>{}</div><div class='right'>{}</div></div>", left,
                  right);
}

// Marked donttranslate because the callers pass text that is already localized.
Markup slot(std::string_view classes, std::string_view text) {
    return markup("<span class='{}' donttranslate='true'>{}</span>", classes, text);
}

} // namespace

// The work runs in a fixed order: sum the parts, add the hidden recipe's rows, then for each bonus
// apply boost, apply refine, drop zeros and format. Refine therefore works on boosted sums.
// Without a main item the result is empty, even when a hidden recipe is given.
Markup GenerateOverviewContainer(const OverviewItems& items, const std::optional<std::string>& previousUid,
                                 const std::optional<BoostFunctions>& boost, const RefineFunction& refine,
                                 const StaticData* hiddenRecipe) {
    if (!items.main)
        return {};
    CountMap minimum;
    CountMap maximum;
    std::set<std::string, std::less<>> highlighted;
    // Adds one part to the running sums: a main item of 10 to 20 and an ingredient of 5 to 8 give
    // 15 to 28. The keys of benefits_min lead, so a stat found only in benefits_max is not
    // counted, and one missing from benefits_max adds 0 to the maximum.
    const auto addPart = [&](const OverviewPart& part) {
        for (const auto& [uid, low] : part.benefits_min) {
            minimum[uid] += low;
            const auto high = part.benefits_max.find(uid);
            maximum[uid] += high == part.benefits_max.end() ? 0 : high->second;
            // All stats of the part named by previousUid are marked, and those are the rows that
            // get a colour later.
            if (previousUid && part.uid == *previousUid)
                highlighted.insert(uid);
        }
    };
    addPart(*items.main);
    for (const OverviewPart& ingredient : items.ingredients)
        addPart(ingredient);

    Markup rows;
    if (hiddenRecipe) {
        const CraftSet::ItemSetEntry* set = CraftSet::getSetByItemUid(hiddenRecipe->text("core_uid"_k));
        // The rows are dropped only if the core belongs to a set and every ingredient excludes
        // that set. all_of is true for an empty list, so with a known set and no ingredients they
        // are dropped too; a core without a set keeps them.
        const bool excluded = set && std::ranges::all_of(items.ingredients, [&](const OverviewPart& piece) {
                                  return piece.exclude_sets.contains(set->set_uid);
                              });
        if (!excluded) {
            // Just the sign of the value is used, for the wording and the colour. The amount
            // itself is not shown.
            for (const auto& [uid, value] : hiddenRecipe->counts("benefits_min"_k)) {
                const bool positive = value >= 0;
                const std::string colour = positive ? "green_text min_font_8" : "red_text min_font_8";
                rows += statRow(slot(colour, localize(positive ? "crafting_core_hidden_recipe_left_positive"
                                                               : "crafting_core_hidden_recipe_left_negative")),
                                slot(colour, localize("crafting_core_hidden_recipe_right")));
            }
        }
    }

    // Row order comes from categorizeRawBenefits, not from the maps; a uid that it leaves out gets
    // no row.
    BenefitSet uids;
    for (const auto& [uid, value] : minimum)
        uids.insert(uid);
    for (const BenefitCategory& category : categorizeRawBenefits(uids)) {
        for (const NamedBonus* bonus : category.bonuses) {
            const std::string& uid = bonus->uid();
            if (boost) {
                // Both boost functions get the same copies, so maxRange does not see the minimum
                // that minRange has just changed for this uid. The copies are taken anew for each
                // bonus and so include the boosts of the bonuses before it.
                const CountMap lows = minimum;
                const CountMap highs = maximum;
                // An absent function or an empty result keeps the summed value.
                if (boost->minRange)
                    if (const std::optional<double> low = boost->minRange(lows, highs, uid))
                        minimum[uid] = *low;
                if (boost->maxRange)
                    if (const std::optional<double> high = boost->maxRange(lows, highs, uid))
                        maximum[uid] = *high;
            }
            double low = minimum[uid];
            double high = maximum[uid];
            // Unlike boost, an empty result here means 0, and the refined numbers stay in the
            // locals, so later bonuses are still refined from the unrefined sums.
            if (refine) {
                low = refine(items.main->quality, minimum, uid).value_or(0);
                high = refine(items.main->quality, maximum, uid).value_or(0);
            }
            // Checked after the adjustments, so a stat that refine turned into 0 at both ends gets
            // no row. A range such as -5 to 5 stays.
            if (low == 0 && high == 0)
                continue;
            const bool lit = highlighted.contains(uid);
            std::string key;
            std::string colour = "light_text";
            // The final range picks the text: 4 to 4 is neutral, 3 to 8 positive, 0 to 8 or -2 to
            // 8 positive_max, and -8 to -3 negative. Rows that are not highlighted keep light_text
            // whatever their sign.
            if (low == high) {
                key = "craftingcorepopup_neutral";
                if (lit)
                    colour = low >= 0 ? "green_text" : "red_text";
            } else if (high >= 0) {
                key = low > 0 ? "craftingcorepopup_positive" : "craftingcorepopup_positive_max";
                if (lit)
                    colour = "green_text";
            } else {
                key = "craftingcorepopup_negative";
                if (lit)
                    colour = "red_text";
            }
            // Both ends are passed for each key, so the localized text decides which of them to
            // show.
            const std::string values =
                localize(key, {{"min_val", localizeBonusByUID(low, uid)}, {"max_val", localizeBonusByUID(high, uid)}});
            rows += statRow(slot(colour + " l_text min_font_8", localize(bonus->name())),
                            slot(colour + " r_text min_font_8", values));
        }
    }
    return rows;
}

// Takes localization keys, not finished text.
void ShowOKPopup(std::string_view titleKey, std::string_view bodyKey) {
    Popup::LoadModal("ok_popup.rml", {{"title", localize(titleKey)}, {"description", localize(bodyKey)}});
}

// Follows the map's order. An unknown currency still shows its amount, with an empty image source.
Markup CostMarkup(const CountMap& costs) {
    Markup row;
    for (const auto& [uid, amount] : costs) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        row += markup(
            "<div class='hbox price'><img class='icon tiny' src='{}'/><span donttranslate='true'>{}</span></div>",
            currency ? currency->text("image"_k) : std::string(), comma_format(amount));
    }
    return row;
}

} // namespace CraftUIHelper

namespace CraftingCombineVariant {

// The front background is accepted but not used; the background is finished markup and goes in
// after the border.
Markup getItemRml(std::string_view image, std::string_view hideClass, std::string_view /*frontBackground*/,
                  const Markup& background) {
    return markup("<img class='material_img' src='{}'/><img class='material_border {}' src='item_cell_border.png'/>{}",
                  image, hideClass, background);
}

// The get button is hidden on exactly these two tabs; the collectible page's own hideGet returns
// true for any tab.
bool hideGet(std::string_view currentTab) {
    return currentTab == "core" || currentTab == "piece";
}

bool HasCoresAndPiecesTabs() {
    return GameFeatureProvince::isActive("CraftingResearchCategory");
}

} // namespace CraftingCombineVariant

namespace CraftingCollectibleVariant {} // namespace CraftingCollectibleVariant

namespace CraftingCombineTabDataVariant {

// Both features have to be active; the crafting one alone is not enough.
bool canCraftBanners() {
    return GameFeatureProvince::isActive("CityBannerFeature") &&
           GameFeatureProvince::isActive("CityBannerCraftingFeature");
}

} // namespace CraftingCombineTabDataVariant

namespace CraftingCraftVariant {

// A button that the document lacks is skipped, so one button may be present without the other.
void hideButtonsInCraft(rml::Document& document, bool isHidden) {
    for (const std::string_view id : {"speedup_btn", "cancel_btn"}) {
        if (const Ref<rml::Element> button = document.GetElementById(id))
            button->SetClass("hidden", isHidden);
    }
}

// The arguments fill the placeholders by position, so a change to the template has to keep both
// orders in step. The uid names the element while the numeric id goes to the click handler. A
// fractional count is rounded down: 7.9 shows as 7, so a part of a unit is not shown as a whole
// one.
Markup createMaterialItemRML(std::string_view materialUid, std::string_view visibilityClass, int materialId,
                             std::string_view relicClass, std::string_view selectionClass,
                             std::string_view qualityBackground, std::string_view materialImage, double count,
                             int quality, std::string_view nameKey) {
    return markup(
        "<div id='item_{}' class='unit_frame {}' onclick='{}'><component src='item_thumbnail'>"
        "<data name='timer_icon' id='breakable_art' class='item_thumbnail_timer_icon index_2 {}' "
        "src='breakable_icon.png'/>"
        "<data name='selection' class='{} fullscreen_cover index_3'/>"
        "<data name='bg_image' src='{}'/><data name='item_label' class='hide'/><data name='image' src='{}'/>"
        "<data name='count'>{}</data><data name='item_thumbnail_lvl_bar' class='item_thumbnail_lvl light_text'/>"
        "<data name='item_thumbnail_lvl_title' class='hide'/><data name='lvl'>{}</data><data name='name'>{}</data>"
        "<data name='disabled_div' class='hide'/></component></div>",
        materialUid, visibilityClass, scriptHandler("materialClicked", materialId), relicClass, selectionClass,
        qualityBackground, materialImage, numberToText(std::floor(count)),
        localize("crafting_m_lvl", {{"level", quality}}), localize(nameKey));
}

Markup createCraftItemRML(std::string_view recipeImage, int recipeId) {
    return markup("<img id='result_image' class='item_img' src='{}' onclick='{}'/>", recipeImage,
                  scriptHandler("showRecipeInfo", recipeId));
}

} // namespace CraftingCraftVariant

namespace CraftingMaterialsVariant {} // namespace CraftingMaterialsVariant

namespace ParticleEffects {

namespace {

struct Entry {
    std::string_view key;
    Pair pair;
};
// Searched by exact, case-sensitive key. Tank and Dragon share one pair of effects.
constexpr Entry kGems[] = {
    {"Ranged", {"emitter_crafting_gem_purple.pex", "emitter_crafting_gem_ray_purple.pex"}},
    {"Infantry", {"emitter_crafting_gem_pink.pex", "emitter_crafting_gem_ray_pink.pex"}},
    {"Defense", {"emitter_crafting_gem_blue.pex", "emitter_crafting_gem_ray_blue.pex"}},
    {"Health", {"emitter_crafting_gem_lightgreen.pex", "emitter_crafting_gem_ray_lightgreen.pex"}},
    {"Cavalry", {"emitter_crafting_gem_lightblue.pex", "emitter_crafting_gem_ray_lightblue.pex"}},
    {"Siege", {"emitter_crafting_gem_orange.pex", "emitter_crafting_gem_ray_orange.pex"}},
    {"Tank", {"emitter_crafting_gem_red.pex", "emitter_crafting_gem_ray_red.pex"}},
    {"Trap", {"emitter_crafting_gem_gray.pex", "emitter_crafting_gem_ray_gray.pex"}},
    {"Dragon", {"emitter_crafting_gem_red.pex", "emitter_crafting_gem_ray_red.pex"}},
};
// The index is the quality minus 1, so the order of the rows carries meaning. The last two share
// their gem effect and differ in the ray.
constexpr Pair kMaterials[] = {
    {"emitter_crafting_gem_white.pex", "emitter_crafting_gem_ray_gray.pex"},
    {"emitter_crafting_gem_lightgreen.pex", "emitter_crafting_gem_ray_white.pex"},
    {"emitter_crafting_gem_lightblue.pex", "emitter_crafting_gem_ray_lightgreen.pex"},
    {"emitter_crafting_gem_purple.pex", "emitter_crafting_gem_ray_lightblue.pex"},
    {"emitter_crafting_gem_orange.pex", "emitter_crafting_gem_ray_purple.pex"},
    {"emitter_crafting_gem_orange.pex", "emitter_crafting_gem_ray_orange.pex"},
};

} // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// does not own it.
const Pair* gem(std::string_view gemType) {
    for (const Entry& entry : kGems) {
        if (entry.key == gemType)
            return &entry.pair;
    }
    return nullptr;
}

// Quality 1 reads row 0 and quality 6 reads row 5; 0, 7 or a negative number gives null. The
// bounds match the table's length, so the two have to change together.
const Pair* material(int quality) {
    return quality >= 1 && quality <= 6 ? &kMaterials[quality - 1] : nullptr;
}

} // namespace ParticleEffects

} // namespace veldrane
