/*
 * Turns the rank sheet into two lookups, the permission mask of each rank and the lowest rank that
 * holds each permission, and answers permission questions from them. Load() must run after the
 * sheet's rows are present and again whenever they change, because the tables are not refreshed
 * otherwise.
 */
#include "game/alliance/AllianceRank.h"

#include "framework/data/GameFeatureProvince.h"
#include "game/alliance/AllianceController.h"

namespace veldrane {

namespace {

struct RankTables {
    std::map<int, std::uint32_t> masks;
    std::map<std::uint32_t, int> required;
};

RankTables& tables() {
    return Runtime::get<RankTables>();
}

} // namespace

void AllianceRank::Load() {
    // Built aside and moved in at the end, so entries of an earlier load do not linger.
    RankTables fresh;
    for (const AllianceRank* row : GetAll()) {
        std::uint32_t mask = 0;
        for (const Permission& permission : kPermissions) {
            if (row->field(Key(permission.column)) != Value("Y"))
                continue;
            mask |= permission.bit;
            const auto found = fresh.required.find(permission.bit);
            // Keeps the lowest rank whatever the row order: a permission granted at ranks 4 and 2
            // ends up requiring 2.
            if (found == fresh.required.end() || row->rank() < found->second)
                fresh.required[permission.bit] = row->rank();
        }
        fresh.masks[row->rank()] = mask;
    }
    tables() = std::move(fresh);
}

int AllianceRank::getMaxRank() {
    // This is the number of rows, which equals the highest rank as long as ranks run from 1
    // without gaps.
    return static_cast<int>(Class().records().size());
}

int AllianceRank::getRequiredRank(std::uint32_t permission) {
    // Expects a single permission bit. A combined mask, or a permission that no rank grants, is
    // not in the table and falls back to the highest rank.
    const auto found = tables().required.find(permission);
    return found == tables().required.end() ? getMaxRank() : found->second;
}

bool AllianceRank::isPermissionEnabled(std::uint32_t permission) {
    for (const Permission& entry : kPermissions)
        if (entry.bit == permission && !entry.feature.empty())
            return GameFeatureProvince::isActive(Key(entry.feature));
    // Permissions without a feature, and unknown bits, count as enabled.
    return true;
}

bool AllianceRank::hasPermission(std::uint32_t permission) {
    return AllianceController::GetInstance().record()["member_rank"_k].number() >= getRequiredRank(permission);
}

const std::map<int, std::uint32_t>& AllianceRank::permissions_mapping() {
    // Refers to the live table, so iterators into it must not be kept across Load().
    return tables().masks;
}

const std::map<std::uint32_t, int>& AllianceRank::rank_required() {
    return tables().required;
}

RequirementAnswer AllianceRank::meetsRequirement(double requirement) const {
    const int own = AllianceController::GetInstance().getMemberRank();
    // The player's rank is compared with this row's rank; `requirement` is only handed back in the
    // answer.
    return {.met = own >= rank(), .value = static_cast<double>(own), .requirement = requirement};
}

} // namespace veldrane
