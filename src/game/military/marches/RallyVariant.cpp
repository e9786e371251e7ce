/*
 * Adapts the rally-time popup's buttons and opens the alliance's war list. The popup's buttons are
 * tied to functions in the document's own scope, while the war page is pushed with a parameter set
 * describing a war academy, taken from the city or from the building definitions.
 */
#include "game/military/marches/RallyVariant.h"

#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"

namespace veldrane::RallyVariant {

void ConfigureRallyTimeActionButtons(DocumentController& document) {
    // The function is looked up by name at the moment of the click, so one put into the scope
    // after this setup is still found, and a missing one makes the click do nothing. The handler
    // holds the document by reference, so it must not outlive it.
    const auto callScope = [&document](Key name) {
        return [&document, name] {
            if (const Value function = document.document().GetScope()[name]; function.isFunction())
                function();
        };
    };
    document.hide("close_btn");
    if (document.find("cancel_rally")) {
        document.show("cancel_rally");
        document.onClick("cancel_rally", callScope("cancel"_k));
    }
    if (document.find("set_btn")) {
        document.show("set_btn");
        document.onClick("set_btn", callScope("setTime"_k));
    }
    document.hide("set_btn_brusk");
}

void OpenWarPage(int role, int category, const std::optional<std::string>& warGroupType) {
    // The page lists the alliance's wars for any player; a city without a war academy shows its first level.
    Value building;
    if (const Ref<City> city = City::current()) {
        if (const HighestBuilding highest = city->getHighestLevelBuildingWithUID(kWarAcademyUid); highest.building)
            building = Value(highest.building);
    }
    // Reached with no current city or with no academy in it; the general definition then stands
    // in. If that is missing too, the page still opens with an empty building.
    if (!building.isPresent()) {
        if (const Building* definition = Building::GetByUID(kWarAcademyUid))
            building = Value(definition);
    }
    Value params = {{"upgrade", true},      {"slot", 1},    {"level", 1},           {"name", kWarAcademyUid},
                    {"building", building}, {"role", role}, {"fromAlliance", true}, {"category", category}};
    // The key is added only when a group type was given, so its absence tells the page not to
    // narrow the list.
    if (warGroupType)
        params.set("war_group_type"_k, *warGroupType);
    pushDocument(kWarListPage, params);
}

} // namespace veldrane::RallyVariant
