/*
 * Feeds a screen with the monsters that are neither in an army nor on defence. Rows run from a
 * synced source through a filter, a mapping to UI records and an ordered sink, while a listener
 * keeps the map of defenders that the filter reads. That map is filled before the first pull, and
 * shutdown() ends both the source and the listener.
 */
#include "game/city/monsters/CityMonsterToggleStream.h"

#include "framework/data/streams/Source.h"

#include <algorithm>

namespace veldrane {

Ref<CityMonsterToggleStream> CityMonsterToggleStream::GetAvailableMonsterStream(ToUiData model_to_ui_data_func,
                                                                                Sink::Order order_func,
                                                                                std::string_view type) {
    const auto stream = make<CityMonsterToggleStream>();
    stream->followDefenses();
    // Holds a plain pointer, as a Ref would keep the stream alive for as long as the listener
    // stays connected.
    stream->_slotListener = EmpireMonsterDefense::_addListener([self = stream.get()] { self->followDefenses(); });

    // The type is copied because the view may not outlive this call. The map is shared with the
    // stream, so a row judged later is checked against the defenders of that moment.
    const auto isFree = [type = std::string(type), defenders = stream->_monsterSlotMap](const Value& row) {
        const auto monster = row.as<CityMonsterToggle>();
        return monster->isOfType(type) && monster->army_id() == 0 &&
               !defenders->get(std::to_string(monster->toggle_id()));
    };
    const auto toRecord = [toUiData = std::move(model_to_ui_data_func)](const Value& row) {
        const auto monster = row.as<CityMonsterToggle>();
        Value record = monster->toggle() ? toUiData(*monster) : Value();
        if (record.isTable())
            record.set("_key"_k, monster->key());
        return record;
    };
    stream->_source = make<SyncedDataSource>(CityMonsterToggle::Class());
    stream->_sink = stream->_source->filter(isFree, true)
                        ->map(toRecord)
                        ->connect(make<OrderedKeySink>(std::move(order_func),
                                                       [](const Value& record) { return record["_key"_k]; }));
    stream->_sink->pullAll();
    return stream;
}

void CityMonsterToggleStream::shutdown() {
    _source->shutdown();
    _slotListener.disconnect();
}

void CityMonsterToggleStream::followDefenses() {
    // Sets the current ids first and then empties those that are gone: with 3 and 5 before and 5
    // and 8 now, 5 and 8 are set and 3 is cleared, so 5 is never blank in between.
    const std::vector<std::string> before = std::exchange(_defenders, {});
    for (const auto& slot : EmpireMonsterDefense::GetAll()) {
        if (slot->monster_id() > 0 && !slot->isDeleted())
            _monsterSlotMap->set(_defenders.emplace_back(std::to_string(slot->monster_id())), slot);
    }
    for (const std::string& id : before) {
        if (std::find(_defenders.begin(), _defenders.end(), id) == _defenders.end())
            _monsterSlotMap->set(id, Value());
    }
}

} // namespace veldrane
