/*
 * Draws the wall's screen and two one-button notices, and registers all three by name. The wall's
 * screen keeps no state of its own: each change to the wall, its slots, the city or a building
 * runs show(), which reads the models again and redraws everything. The buttons send their orders
 * to CityWallController or BuildingUtils and leave the display as it is, so the result appears
 * with the next model change. The notices fill their fields from the params once and call their
 * opener's callback when they unload.
 */
#include "game/city/screens/DefensePopups.h"

#include "base/Markup.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/defense/CityWallController.h"
#include "game/city/defense/UserCityWall.h"
#include "game/city/defense/UserCityWallSlot.h"
#include "game/items/catalogue/costs/CostGate.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSlot.h"

#include <algorithm>
#include <cmath>

namespace veldrane::DefensePopups {

namespace {

/// A notice with one button, which tells its opener when it has closed.
class Notice : public View {
protected:
    // A subclass calls this from onLoad. The button just closes the view; the callback waits for
    // onUnload, so it also runs when the notice goes away in some other way than through its
    // button.
    void closeThrough(std::string_view buttonId, Value onClose) {
        _onClose = std::move(onClose);
        child(buttonId).onClick([this] { close(); });
    }

private:
    void onUnload() override {
        // The exchange empties the field before the call, so the callback runs at most once even
        // if it causes another unload. A notice opened without a callback skips the call.
        if (const Value onClose = std::exchange(_onClose, {}))
            onClose();
    }

    Value _onClose;
};

class BannerMessagePopup final : public Notice {
public:
    static ViewDeclaration Elements() {
        return {{"title", MVC::TEXT, MVC::STATE("error_state")},
                {"banner", MVC::IMAGE},
                {"description", MVC::TEXT},
                {"ok", MVC::TEXT}};
    }

private:
    void onLoad(const Value& params) override {
        child("title").setText(params["title"_k]);
        // The params carry any value here, and truthy() reduces it to the plain yes or no that the
        // state needs.
        child("title").set("error_state"_k, params["error_state"_k].truthy());
        child("banner").setSrc(params["banner"_k].text());
        child("description").setText(params["description"_k]);
        child("ok").setText(params["button_text"_k]);
        closeThrough("ok", params["on_close"_k]);
    }
};

class InvasionAlertPopup final : public Notice {
public:
    static ViewDeclaration Elements() { return {{"description", MVC::TEXT}, {"ok"}}; }

private:
    void onLoad(const Value& params) override {
        child("description").setText(params["reclaimed"_k] ? "invasion_alert_reclaimed" : "invasion_alert_invaded");
        closeThrough("ok", params["on_close_callback"_k]);
    }
};

/// The wall: its health, the fire and the price of putting it out, its repair, and the heroes who defend it.
class WallDefensePopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {
            {"health", MVC::TEXT},
            {"description", MVC::TEXT},
            {"cost", MVC::TEXT, MVC::VISIBLE},
            {"act", MVC::TEXT, MVC::VISIBLE},
            {"slot_list", MVC::TABLE({{"slot_name", MVC::TEXT}, {"slot_hero", MVC::TEXT}, {"slot_button", MVC::TEXT}})},
            {"siege", MVC::VISIBLE},
            {"break_free", MVC::VISIBLE},
            {"invasion", MVC::VISIBLE},
            {"invaders", MVC::TEXT},
            {"drive_out", MVC::VISIBLE},
            {"dismiss"}};
    }

private:
    void onLoad(const Value&) override {
        const auto refresh = guard([this] { show(); });
        // These four classes cover what show() reads: health and fire, the heroes in the slots,
        // the siege, and the buildings among which the camps are found. If show() comes to read
        // another model, that one needs a listener here too.
        listen(UserCityWall::_addClassListener(refresh));
        listen(UserCityWallSlot::_addClassListener(refresh));
        listen(City::_addClassListener(refresh));
        listen(SyncedBuilding::_addClassListener(refresh));
        child("act").onClick([this] { act(); });
        child("break_free").onClick([] { BuildingUtils::ClearBesiegedCity(); });
        child("drive_out").onClick([] {
            // The camps are looked up at the tap, so one that has appeared or gone since the last
            // redraw is treated correctly. The loop runs over its own list of slots, which
            // clearing a camp cannot change under it.
            for (const int slot : invadedSlots())
                BuildingUtils::ClearInvadedSlot(slot);
        });
        child("dismiss").onClick([this] { close(); });
        show();
    }

    void show() {
        const Ref<UserCityWall> wall = UserCityWall::current();
        const bool burns = wall && wall->isOnFire();
        // Fire takes precedence over damage: a burning wall with 40 of 100 health counts as
        // burning and not as damaged, so the single button offers to put out the fire first and to
        // repair afterwards.
        const bool damaged = wall && !burns && wall->currentHealth() < wall->max_health();
        // Rounding down keeps a damaged wall from looking whole: 99.6 of 100 shows as 99, while
        // the repair button is still there. Without a wall both numbers are 0.
        child("health").setText("citywall_health",
                                {{"health", comma_format(wall ? std::floor(wall->currentHealth()) : 0)},
                                 {"max", comma_format(wall ? wall->max_health() : 0)}});
        child("description").setText(burns ? "citywall_burning" : damaged ? "citywall_damaged" : "citywall_standing");
        child("act").setVisible(burns || damaged);
        child("act").setText(burns ? "citywall_extinguish" : "citywall_repair");
        // Only a fire has a price here. For a wall that does not burn the map stays empty, which
        // hides the cost line below.
        const CountMap cost = burns ? CityWallController::GetExtinguishCost() : CountMap{};
        child("cost").setVisible(!cost.empty());
        child("cost").setText("citywall_extinguish_cost", {{"cost", costText(cost)}});
        showSlots();
        // Invaders camp before the walls for some hours before they break in; the city may drive them off.
        const Ref<City> city = City::current();
        const bool isBesieged = city && city->isBesieged();
        child("siege").setVisible(isBesieged);
        child("break_free").setVisible(isBesieged);
        const std::vector<int> camps = invadedSlots();
        child("invasion").setVisible(!camps.empty());
        child("invaders").setText("invasion_camps", {{"count", camps.size()}});
        child("drive_out").setVisible(!camps.empty());
    }

    /// The plots on which invaders camp.
    static std::vector<int> invadedSlots() {
        std::vector<int> slots;
        const Ref<City> city = City::current();
        if (!city)
            return slots;
        for (const auto& [slot, building] : city->allBuildings()) {
            // The type may be null, so it is tested before it is asked whether it is an invader.
            const Building* kind = building->getBuilding();
            if (kind && kind->isInvader() && building->isValid())
                slots.push_back(slot);
        }
        return slots;
    }

    // Each entry becomes an amount and a localized name, whose text key is the uid with "_name"
    // added: an entry "wood" looks up "wood_name". Entries are joined with commas, in the map's
    // order.
    static std::string costText(const CountMap& cost) {
        std::vector<std::string> parts;
        for (const auto& [uid, amount] : cost)
            parts.push_back(comma_format(amount) + " " + localize(uid + "_name"));
        return strings::join(parts, ", ");
    }

    void act() {
        // The wall is read again rather than remembered from show(), so the tap acts on its
        // present state: if the fire has just gone out, it repairs and asks for no payment.
        const Ref<UserCityWall> wall = UserCityWall::current();
        if (!wall)
            return;
        if (!wall->isOnFire()) {
            CityWallController::Repair();
            return;
        }
        // The fire is put out from the callback, after the cost gate has dealt with the price;
        // repair above goes straight to the controller.
        CostGate::ConfirmActionCosts(CityWallController::GetExtinguishCost(), CostGate::kNotEnoughMessage,
                                     "citywall_extinguish", [] { CityWallController::ExtinguishFire(); });
    }

    /// Each of the wall's hero slots, with the hero who defends from it or a hero free to take it.
    void showSlots() {
        ViewModel& list = child("slot_list");
        // The rows are rebuilt at each refresh, so nothing may hold on to a row, and the tap
        // handlers below always belong to the latest state.
        list.clear();
        int position = 0;
        for (const HeroSlot* slot : HeroSlot::GetAllByType(HeroSlot::TYPE_CITYWALL)) {
            const Ref<ViewModel> row = list.insert();
            const int slotId = slot->id();
            const Ref<Hero> hero = Hero::Get(UserCityWallSlot::HeroIn(slotId));
            // The number counts rows from 1 in the order of the list and is not the slot's id,
            // which the tap handler uses.
            row->child("slot_name").setText("citywall_slot_name", {{"number", ++position}});
            // The name is set as markup, so it has to be escaped, or a character such as "<" in it
            // would be read as a tag. The empty slot's text is a key and goes through setText.
            if (hero)
                row->child("slot_hero").setMarkup(Markup::escape(hero->displayName()));
            else
                row->child("slot_hero").setText("citywall_slot_empty");
            // The choice does not depend on the slot, so two empty slots offer the same hero. Once
            // he is assigned to one, the refresh finds the next free hero for the other.
            const Ref<Hero> candidate = hero ? nullptr : freeHero();
            // An empty slot with no hero free to take it shows no button.
            row->child("slot_button").setVisible(hero || candidate);
            row->child("slot_button").setText(hero ? "citywall_slot_remove" : "citywall_slot_assign");
            row->child("slot_button").onClick([this, slotId, candidate] { changeSlot(slotId, candidate); });
        }
    }

    /// The first hero at home and not yet on the wall.
    static Ref<Hero> freeHero() {
        const std::map<int, int> defending = UserCityWallSlot::HeroesBySlot();
        for (const Ref<Hero>& hero : Hero::GetAll()) {
            // The map runs from slot to hero, so the hero has to be searched for among the values.
            const bool onWall = std::any_of(defending.begin(), defending.end(),
                                            [&](const auto& entry) { return entry.second == hero->id(); });
            if (hero->isAvailable() && !onWall)
                return hero;
        }
        return nullptr;
    }

    // A null hero empties the slot. The row passes null for an occupied slot, which makes its
    // button remove, and the candidate for an empty one, which makes it assign.
    void changeSlot(int slotId, const Ref<Hero>& hero) {
        // The controller is given the whole line-up, so the change is made on a fresh copy of the
        // current one; sending just this slot would lose the others from the map.
        std::map<int, int> heroes = UserCityWallSlot::HeroesBySlot();
        if (hero)
            heroes[slotId] = hero->id();
        else
            heroes.erase(slotId);
        CityWallController::UpdateCityWallSlots(heroes, {}, {});
    }
};

} // namespace

// Openers use these names as strings: the wall fire destination loads "wall_defense_popup", so a
// name changed here must change there too.
void Register() {
    MVCView::Register<BannerMessagePopup>("banner_message_popup");
    MVCView::Register<InvasionAlertPopup>("invasion_alert");
    MVCView::Register<WallDefensePopup>("wall_defense_popup");
}

} // namespace veldrane::DefensePopups
