#pragma once

#include "game/city/buffs/PlayerBuff.h"

namespace veldrane {

/// A buff on the whole empire, keyed by buff id.
class EmpireBuff final : public SyncedRecord<EmpireBuff, PlayerBuff> {
public:
    using ByStack = std::map<std::string, std::vector<Ref<EmpireBuff>>, std::less<>>;

    int buff_id() const override { return integer("buff_id"_k, keyInteger(0)); }
    static Ref<EmpireBuff> GetByBuffId(int buffId) { return Get(buffId); }

    /// Those that were active when the index was last rebuilt.
    static const ByStack& all_buffs_by_stack();
    static void rebuildIndex();
    static void _classupdate() { rebuildIndex(); }

private:
    bool _update(const Delta& what) override;
};

} // namespace veldrane
