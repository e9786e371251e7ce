#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The crafting job of one city, keyed by the city's id.
class SyncedCrafting final : public SyncedRecord<SyncedCrafting> {
public:
    /// What a job names: the fields that the crafting pages also fill in for one that is only planned.
    struct Job {
        int city = 0;
        int item_id = 0;
        int slot_id = 0;
        std::vector<int> slot_ids;
    };

    static std::string getName(const Job& job);
    static bool isRecipe(const Job& job) { return job.item_id != 0; }
    static bool isCraftingSet(const Job& job) { return job.slot_ids.size() > 1; }
    /// Tells the player that the job has ended; a tap opens the equipment list.
    static void doToast(const Job& job);

    Job job() const;
    int city() const { return keyInteger(0); }
    int item_id() const { return integer("item_id"_k); }
    std::optional<double> starts() const { return optionalNumber("starts"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    bool isCrafting() const;
    bool isRecipe() const { return isRecipe(job()); }
    bool isCraftingSet() const { return isCraftingSet(job()); }
    std::string getName() const { return getName(job()); }
    void doToast() const { doToast(job()); }
    /// The speed-up items that also work on this job.
    std::string_view getAdditionalSpeedUpType() const;
    /// Set by the page when the player cancels, so that the end of the job says nothing.
    bool cancelled() const { return _cancelled; }
    void setCancelled() { _cancelled = true; }
    /// The recipe's class when the record came with a recipe; nothing for a core.
    const std::optional<std::string>& gear_type() const { return _gearType; }

    Value getField(Key key) const override;

protected:
    bool _update(const Delta& what) override;
    void _delete() override;

private:
    bool _cancelled = false;
    bool _created = false;
    std::optional<std::string> _gearType;
};

} // namespace veldrane
