/*
 * Opens one document for each combat text and keeps a reference to it, so that the texts can be
 * raised or closed together. A document may have been unloaded while still in the list, so each is
 * tested before use.
 */
#include "game/modes/dungeon/scene/fight/DungeonCombatTexts.h"

#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/rml/Document.h"

namespace veldrane {
namespace {

constexpr std::string_view kCombatTextDocument = "dungeon_combat_text.rml";

bool isOpen(const Ref<rml::Document>& document) {
    return document && !document->IsUnloaded();
}

} // namespace

// The target and text types are passed on to the document as parameters. One that fails to load is
// not listed.
void DungeonCombatTexts::showCombatText(const DungeonCombatText& texts, std::string_view targetType,
                                        std::string_view textType) {
    const Ref<rml::Document> text =
        _scene.loadDocument(kCombatTextDocument, Value{{"damageText", texts.damageText},
                                                       {"abilityText", texts.abilityText},
                                                       {"targetType", std::string(targetType)},
                                                       {"textType", std::string(textType)}});
    if (text)
        combatTextList.push_back(text);
}

// Entries leave the list here alone, so this also releases the texts that were unloaded earlier.
void DungeonCombatTexts::clearCombatText() {
    for (const Ref<rml::Document>& text : combatTextList)
        if (isOpen(text))
            text->Close();
    combatTextList.clear();
}

void DungeonCombatTexts::pullToFront() const {
    for (const Ref<rml::Document>& text : combatTextList)
        if (isOpen(text))
            text->PullToFront();
}

} // namespace veldrane
