/*
 * Keeps filtered data up to date by listening for changes as well as testing. Adding or pulling a
 * datum registers it before the test, and a change sends it through the filter again, which adds
 * or removes it downstream. The base pool keeps one connection for each datum, while the synced
 * pool keeps one for each model and finds the datum by the key in the notice.
 */
#include "framework/data/streams/Pool.h"

#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"

namespace veldrane {

void Pool::add(const Value& datum) {
    // Listening starts whatever the test says, so a datum that fails now can still enter after a
    // change.
    _addListener(datum);
    Filter::add(datum);
}

void Pool::remove(const Value& datum) {
    _removeListener(datum);
    Filter::remove(datum);
}

void Pool::pullAll(Receiver receiver) {
    pullUpstreams([&](const Value& datum) {
        _addListener(datum);
        if (passes(datum))
            receiver(datum);
    });
}

void Pool::shutdown() {
    _listening.clear();
    disconnectAll();
}

void Pool::_addListener(const Value& datum) {
    // A datum may be both pushed and pulled, but it is watched once.
    if (!_watch || _listening.contains(datum))
        return;
    Connection listening = _watch(datum, guard([this, datum] { retest(datum); }));
    _listening.emplace(datum, std::move(listening));
}

void Pool::_removeListener(const Value& datum) {
    _listening.erase(datum);
}

// Objects hash by address, so a change of their fields does not lose their entry. Texts and
// numbers hash by value.
std::size_t Pool::IdentityHash::operator()(const Value& datum) const {
    if (const Object* object = datum.object())
        return std::hash<const Object*>()(object);
    return datum.isText() ? Key(datum.view()).hash() : std::hash<double>()(datum.number());
}

FeaturePool::FeaturePool(FeatureOf featureOf, ExtraTest extraTest)
    : Pool(
          [featureOf, extraTest = std::move(extraTest)](const Value& datum) {
              const bool featureIsOn = GameFeatureProvince::isActive(featureOf(datum));
              // An extra test replaces the gate's answer, so it can pass a datum whose gate is
              // off.
              return extraTest ? extraTest(datum, featureIsOn) : featureIsOn;
          },
          [featureOf](const Value& datum, std::function<void()> retest) {
              return GameFeatureCohort::addChangeListener(featureOf(datum), std::move(retest));
          }) {}

SyncedDataPool::SyncedDataPool() : SyncedDataPool([](const Value&) { return true; }) {}

void SyncedDataPool::_addListener(const Value& datum) {
    const ModelInfo info = modelInfo(datum);
    // The first datum of a model creates the entry and its one listener; later data of that model
    // share it.
    WatchedModel& watched = _models[&info.model];
    if (!watched.listening) {
        watched.listening = info.model._addListener(
            guard([this, &model = info.model](const SyncedClass::Notice& notice) { _modelCallback(model, notice); }));
    }
    watched.dataByKey.try_emplace(info.key, datum);
}

void SyncedDataPool::_removeListener(const Value& datum) {
    const ModelInfo info = modelInfo(datum);
    const auto watched = _models.find(&info.model);
    if (watched == _models.end())
        return;
    watched->second.dataByKey.erase(info.key);
    // Erasing the entry also drops its connection, so a model without data is no longer listened
    // to.
    if (watched->second.dataByKey.empty())
        _models.erase(watched);
}

SyncedDataPool::ModelInfo SyncedDataPool::modelInfo(const Value& datum) const {
    if (_modelInfoOf)
        return _modelInfoOf(datum);
    const Ref<SyncedData> record = datum.as<SyncedData>();
    return {record->syncedClass(), record->key()};
}

void SyncedDataPool::_modelCallback(const SyncedClass& model, const SyncedClass::Notice& notice) {
    const auto& dataByKey = _models.at(&model).dataByKey;
    const auto recorded = dataByKey.find(notice.key);
    if (recorded == dataByKey.end())
        return;
    // A copy, because a downstream may react by removing the datum and with it this entry.
    const Value datum = recorded->second;
    if (notice.record)
        retest(datum);
    else
        _remove(datum);
}

} // namespace veldrane
