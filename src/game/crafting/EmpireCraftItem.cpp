#include "game/crafting/EmpireCraftItem.h"

#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "game/crafting/CraftDefinitions.h"

namespace veldrane {

EmpireCraftItem::EmpireCraftItem(Unregistered bare, const Value& entry, const Ref<Object>& wearer,
                                 const Fields& wearerFields)
    : SyncedRecord(bare), _otherPlayers(true), _wearer(wearer) {
    if (entry.isTable())
        _values = Value(entry.table()->copy());
    _values.set("definition"_k, Value(getDefinition()));
    _values.set("equip_hero"_k, wearerFields.field("id"_k));
    _values.set("empire_id"_k, wearerFields.field("empire_id"_k));
    _values.set("user_id"_k, wearerFields.field("user_id"_k));
    // Gem ids come by slot; each slot's id gets a field of its own, and the map then holds the gems themselves.
    Value gems = Value::map();
    for (const auto& [slot, gemId] : field("gems"_k).fields()) {
        _values.set(Key("gem" + slot), gemId.number());
        if (const CraftGem* gem = CraftGem::Get(gemId.integer()))
            gems.set(Key(slot), Value(gem));
    }
    _values.set("gems"_k, gems);
}

const StaticData* EmpireCraftItem::getDefinition() const {
    if (isCore())
        return CraftCore::Get(item_id());
    return CraftRecipe::Get(item_id());
}

std::string EmpireCraftItem::getName() const {
    const std::vector<std::string> words = strings::split(text("name"_k), " ", strings::EmptyParts::Skip);
    std::string name;
    if (words.size() == 1)
        name = localize(words[0]);
    else if (words.size() == 2)
        name =
            localize("empirecraftitem_name", {{"adjective", localize(words[0])}, {"output_name", localize(words[1])}});
    else
        return {};
    const int enchantment = integer("enchantment_level"_k);
    if (enchantment > 0)
        return localize("item_name_enchantment_level", {{"item_name", name}, {"enchantment_level", enchantment}});
    return name;
}

} // namespace veldrane
