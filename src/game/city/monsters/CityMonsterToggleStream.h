#pragma once

#include "framework/data/streams/Sink.h"
#include "game/city/monsters/CityMonsterToggle.h"

namespace veldrane {

/// The monsters that are free to march. One is judged again only when its own row changes.
class CityMonsterToggleStream final : public Object {
public:
    /// Makes the map that a screen shows; the stream adds the row's `_key` to it.
    using ToUiData = std::function<Value(const CityMonsterToggle&)>;

    static Ref<CityMonsterToggleStream> GetAvailableMonsterStream(ToUiData model_to_ui_data_func,
                                                                  Sink::Order order_func,
                                                                  std::string_view type = MonsterToggle::TYPE_NONE);

    const Ref<Watcher>& getOutput() const { return _sink->getStorage(); }
    /// From the id of a kind to the defence slot that it stands in.
    const Ref<Watcher>& getMonsterSlotMap() const { return _monsterSlotMap; }
    void shutdown();

private:
    void followDefenses();

    Ref<IPipe> _source;
    Ref<Sink> _sink;
    Ref<Watcher> _monsterSlotMap = make<Watcher>();
    std::vector<std::string> _defenders;
    Connection _slotListener;
};

} // namespace veldrane
