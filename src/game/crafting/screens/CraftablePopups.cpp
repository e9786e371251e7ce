/*
 * Shows the detail popups for cores and pieces, materials, gems and reward gear. Register ties
 * each document name to a controller; when that document loads, the shared base wires the close
 * buttons and the title and then calls the controller's fill. Each fill reads its own parameters
 * and passes them to the shared helpers for the head, the owned count and the stats, so the
 * documents need the same element ids for those parts.
 */
#include "game/crafting/screens/CraftablePopups.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "game/app/utils/BonusText.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftUtils.h"
#include "game/crafting/screens/CraftUIHelper.h"
#include "game/crafting/screens/ItemEquipmentUtil.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane::CraftablePopups {

namespace {

/// The parts that every one of these popups shows.
class CraftablePopup : public DocumentController {
protected:
    // The buttons are wired before fill, which may close the popup early when its item is missing.
    void onLoad() override {
        closeOnClick("close");
        closeOnClick("ok");
        setLocalizedText("title", param("title"_k));
        fill();
    }

    virtual void fill() = 0;

    // The two uses of quality fail separately: an unknown quality gives an empty name, and one
    // outside the list sets no class. The list starts at quality 1, so quality 1 reads entry 0.
    void showHead(std::string_view name, std::string_view image, std::string_view background, int quality) {
        setText("item_name", name);
        setImage("item_image", image);
        setImage("item_bg", background);
        const CraftItemQuality* definition = CraftItemQuality::Get(quality);
        setText("item_quality", definition ? localize(definition->text("name"_k)) : std::string());
        if (quality >= 1 && quality <= static_cast<int>(ItemEquipmentUtil::qualities.size()))
            setClass("item_quality", ItemEquipmentUtil::qualities[quality - 1]);
    }

    // Resources are keyed by the id as decimal text, hence the conversion. An id that is not in
    // the map counts as 0 owned.
    void showOwned(int id) {
        const CountMap owned = Craft::GetResources();
        const auto found = owned.find(std::to_string(id));
        setLocalizedText("item_count", "crafting_owned_count",
                         {{"count", comma_format(found == owned.end() ? 0 : found->second)}});
    }

    // Fixed values rather than ranges. A uid without a known bonus is skipped, and a value of 0 is
    // coloured green.
    void showStats(const CountMap& stats) {
        Markup rows;
        for (const auto& [uid, value] : stats) {
            const NamedBonus* bonus = NamedBonus::GetByUID(uid);
            if (!bonus)
                continue;
            rows += markup("<div class='stat_progressbar'><span donttranslate='true'>{}</span>"
                           "<span class='{}' donttranslate='true'>{}</span></div>",
                           localize(bonus->name()), value < 0 ? "red_text" : "green_text",
                           localizeBonusByUID(value, uid, true));
        }
        setMarkup("stats", rows);
    }
};

/// A core or a piece: the range of each stat that it brings to core gear.
class CorePiecePopup final : public CraftablePopup {
    // The item comes as an object in the parameters; a missing one, or one of another type, closes
    // the popup before any field is filled.
    void fill() override {
        const Ref<const StaticData> item = param("item"_k).as<const StaticData>();
        if (!item)
            return close();
        const int quality = item->integer("quality"_k);
        showHead(item->getName(), item->text("image"_k), CraftUtils::qualityBackgroundForResource(item.get()), quality);
        showOwned(item->id());
        // The item plays the main part with no ingredients, so the overview shows its own ranges
        // unsummed. With no previous uid nothing is highlighted, and the rows stay in the neutral
        // colour.
        const CraftUIHelper::OverviewPart part{.uid = item->uid(),
                                               .quality = quality,
                                               .benefits_min = item->counts("benefits_min"_k),
                                               .benefits_max = item->counts("benefits_max"_k)};
        setMarkup("stats",
                  CraftUIHelper::GenerateOverviewContainer({.main = part}, std::nullopt, std::nullopt, {}, nullptr));
        // The type parameter decides, not the item. A core is described by what it makes and also
        // gets the detail line; a piece uses its adjective and leaves the detail untouched.
        const bool isCore = param("type"_k).view() == CraftUtils::kCore;
        setLocalizedText("description", isCore ? item->text("output_description"_k) : item->text("adjective"_k));
        if (isCore)
            setLocalizedText("detail", "crafting_core_makes", {{"name", localize(item->text("output_name"_k))}});
    }
};

/// A material: its kind, its quality and how many the player holds.
class MaterialPopup final : public CraftablePopup {
    // Gets an id rather than an object, so the material is looked up first and an unknown id
    // closes the popup.
    void fill() override {
        const CraftResource* material = CraftResource::Get(param("craft_resource_id"_k).integer());
        if (!material)
            return close();
        // The quality is used twice: as the level inside the name and for the quality line below
        // it.
        showHead(localize("item_name_level",
                          {{"item_name", localize(material->text("name"_k))}, {"level", material->quality()}}),
                 material->getImage(), CraftUtils::qualityBackgroundForResource(material), material->quality());
        showOwned(material->id());
        setLocalizedText("description", material->getRewardName());
        setLocalizedText("detail", CraftResource::isCollectible(material) ? "crafting_material_collectible"
                                                                          : "crafting_material_normal");
    }
};

/// A gem: what it adds to the gear that holds it.
class GemPopup final : public CraftablePopup {
    void fill() override {
        const Ref<const CraftGem> gem = param("itemdata"_k).as<const CraftGem>();
        if (!gem)
            return close();
        showHead(gem->getName(), gem->getImage(), CraftUtils::qualityBackgroundForResource(gem.get()), gem->quality());
        showOwned(gem->id());
        showStats(gem->getBenefits(1));
        // Augment and special gems have their own text; any other type falls through to the normal
        // one.
        setLocalizedText("description", gem->gem_type() == CraftGem::GEMTYPE_AUGMENT   ? "crafting_gem_augment"
                                        : gem->gem_type() == CraftGem::GEMTYPE_SPECIAL ? "crafting_gem_special"
                                                                                       : "crafting_gem_normal");
    }
};

/// A piece of gear at one quality, as a reward shows it.
class GearDetailsPopup final : public CraftablePopup {
    // Everything comes from the parameters with no lookup of an item, so there is no early close.
    // The owned count is blanked because a reward is shown without an id to count by.
    void fill() override {
        const int quality = param("quality"_k).integer();
        showHead(localize(param("name"_k).text()), param("image"_k).text(), param("background"_k).text(), quality);
        setText("item_count", "");
        showStats(Counts::fromValue(param("benefit"_k)));
        setLocalizedText("description", param("description"_k));
    }
};

} // namespace

// Has to run before one of these documents is opened, since it is what links the names to the
// controllers.
void Register() {
    Documents::Register<CorePiecePopup>("crafting_cores_pieces_popup.rml");
    Documents::Register<MaterialPopup>("crafting_popup.rml");
    Documents::Register<GemPopup>("crafting_combine_popup.rml");
    Documents::Register<GearDetailsPopup>("item_details_popup.rml");
}

} // namespace veldrane::CraftablePopups
