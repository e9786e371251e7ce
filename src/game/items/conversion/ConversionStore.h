#pragma once

#include "framework/net/NetRequest.h"
#include "game/items/conversion/ItemConvertRecipe.h"
#include "game/rules/screens/RequirementRows.h"

#include <functional>

namespace veldrane {

class DocumentController;

/// A conversion store's offers on a building's page: a tab for each category and, below it, the recipes of each
/// sub-category with their reward, what they cost and the button that converts one. The page holds the elements
/// "convert_tabs", "convert_running", "convert_recipes" and "no_ingredients", and keeps the store as long as itself.
class ConversionStore {
public:
    struct Hooks {
        /// Asks the server for the player's crafting parts that the client does not keep.
        std::function<void(NetCallback)> fetchIngredients;
        /// After the server has converted a recipe.
        std::function<void(const ItemConvertRecipe&)> onConverted;
    };

    ConversionStore(DocumentController& page, std::string store, Hooks hooks);

    /// Fetches the ingredients and draws the store once they are in.
    void load();
    /// Draws the open category again, as the player's stock now stands.
    void refresh();

    /// The server's answer on ingredients: for each kind ("core", "piece", "gem", "banner"), a record whose `list`
    /// holds the counts by definition id. Entries that are no count are left out.
    static Requirements::NonSyncedItems ParseIngredients(const Value& answer);

private:
    void showCategory(const std::string& category);
    void showRunningBoosts();
    void addRecipe(const Subtree& list, const ItemConvertRecipe& recipe);
    void convert(const ItemConvertRecipe& recipe);

    DocumentController& _page;
    std::string _store;
    Hooks _hooks;
    std::string _category;
    Requirements::NonSyncedItems _ingredients;
    bool _loaded = false;
    std::vector<RequirementRows> _costRows;
};

} // namespace veldrane
