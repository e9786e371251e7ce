#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

class CustomHeroDefinition;
class GarrisonSlot;
class Hero;
class HeroPortrait;
class Subtree;
class ViewModel;

/// What one roster cell shows of a hero kind: the player's hero of it, another player's, or none.
struct HeroCellData {
    std::string name;
    std::optional<int> hero_id;
    int def_id = 0;
    bool is_garrisoned = false;
    std::optional<int> garrisoned_slot_id;
    std::string level_str;
    int level_num = 1;
    std::string active_str;
    std::string active_class;
    bool is_active = false;
    bool is_locked = true;
    std::string image;
    std::string image_class;
    struct ButtonClasses {
        bool orange_btn = false;
        bool hide = false;
        bool disabled_btn = false;
        bool navigation = false;
    } button_classes;
    std::string button_str;
    Value tree_detail;
    std::string detail_str;
    std::optional<double> h;
    std::optional<double> s;
    std::optional<double> b;
    Ref<Hero> hero;

    /// For bindings.
    Value toValue() const;
};

namespace MultiHeroCellHelper {

HeroCellData GetBindDataForOwnedHeroDefinition(const CustomHeroDefinition& definition, const Value& treeDetail = {});
/// For another player's hero, made from its data.
HeroCellData GetBindDataForUnownedHeroDefinition(const Ref<Hero>& heroData, const Value& treeDetail = {});

} // namespace MultiHeroCellHelper

/// This deployment's choices for the cells.
namespace MultiHeroCellHelperVariant {

std::string getHeroImage(const HeroPortrait* portrait, std::string_view gender);
/// The current hero, whichever is given: availability and presence are those of the hero that leads.
Ref<Hero> getCurrentHero(const Ref<Hero>& hero);
std::string getActiveHeroImage(const Ref<Hero>& hero);
inline std::string getHeroImageClass() {
    return "hero_img";
}

} // namespace MultiHeroCellHelperVariant

namespace GarrisonHelper {

/// Fills a garrison screen's hero cell for one slot. The function, when given, takes the place of the unlock, remove
/// and station actions.
void PopulateHeroCell(const Subtree& cell, const HeroCellData& heroData, const GarrisonSlot& slotData, ViewModel& view,
                      std::function<void()> onHeroCellButton = {});

} // namespace GarrisonHelper

} // namespace veldrane
