#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

#include <functional>
#include <map>

namespace veldrane {

class CraftGem;

/// Gems by slot, counted from 1; an empty slot is left out.
using GemSlots = std::map<int, const CraftGem*>;

/// Four legendary gems of one set give the item the set's bonuses.
class GemSet final : public StaticRecord<GemSet> {
public:
    struct Membership {
        int gem_count = 0;
        std::string set_uid;
    };
    /// Gem type to its set; built once.
    static const std::map<std::string, Membership, std::less<>>& getGemSetMap();
    static std::optional<std::string> getSetUid(const GemSlots& gems);
    static const GemSet* getSet(const GemSlots& gems);
    static bool hasGemSetBonuses(const GemSlots& gems);
    /// By kind of gem, then by id.
    static void Sort(std::vector<const CraftGem*>& gems);
    /// Without a comparer, the latest release first.
    static std::vector<const GemSet*> GetSortedSets(std::function<bool(const GemSet*, const GemSet*)> less = {});

    /// What the set gives the player now; empty while its requirements are not met.
    CountMap getBonuses() const;
};

/// A numbered layout of gems that the server keeps for the player.
class GemPreset final : public SyncedRecord<GemPreset> {
public:
    static constexpr int kMaxGemSlots = 4;
    static constexpr int kSpecialGemSlot = 4;
    static constexpr int kPresetCount = 10;
    static constexpr int kMaxVisibleSlots = 10;

    /// Runs the callback once the player has confirmed, or at once while the option asks for no confirmation.
    static void Confirmation(std::string_view message, std::function<void()> confirmed);

    int getId() const { return keyInteger(0); }
    const GemSlots& gems() const { return _gems; }
    bool isEmpty() const { return _gems.empty(); }
    /// The player's name for it, or a default name with its number.
    std::string getDescription() const;

    Value getField(Key key) const override;

protected:
    bool _update(const Delta& what) override;

private:
    GemSlots _gems;
};

} // namespace veldrane
