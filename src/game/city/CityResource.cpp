#include "game/city/CityResource.h"

#include "base/ScopeExit.h"
#include "game/city/City.h"
#include "game/items/currency/Currency.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

/// Each answer puts the client's reading of the server's clock right to within its round trip, and pushed messages
/// may come from a clock a little ahead of that reading. A catch-up further ahead than this is a fault.
constexpr double kLongestLead = 60;
/// A balance waits for the player's return, but not for longer than this; a catch-up older than it is a fault. Any
/// store fills up, or runs dry, well within it, so a true catch-up that old would make no difference.
constexpr double kLongestWait = 30 * 86400;

/// A stored value after that many seconds at `net` an hour, which stops once it passes `cap` and never falls below 0.
/// The second in which the store fills up counts in full.
double runOn(double amount, double seconds, double net, double cap) {
    if (net > 0)
        seconds = std::min(seconds, std::ceil(std::max(0.0, cap - amount) / net));
    return std::max(0.0, amount + net * seconds);
}

} // namespace

std::optional<double> CityResource::PlausibleCatchUp(double catchUp, double now) {
    if (!(catchUp > 0) || catchUp > now + kLongestLead || catchUp < now - kLongestWait)
        return std::nullopt;
    return catchUp;
}

double CityResource::getAmount() const {
    return std::floor(number("amount"_k) / kAmountScale);
}

Value CityResource::getField(Key key) const {
    return key == "id"_k ? Value(id()) : SyncedData::getField(key);
}

void CityResource::init() {
    const Currency* currency = Currency::Get(id());
    const Ref<City> city = City::Get(city_id());
    if (!currency || !city)
        return;
    _city = city;
    _internalName = currency->getInternalName();
    city->resources[_internalName] = this;
    _tick = city->addTickListener(guard([this] { predict(); }));
}

bool CityResource::_update(const Delta& what) {
    if (_internalName.empty() || !SyncedData::_update(what))
        return false;
    if (!_predicting && what.has("amount"_k)) {
        _updateTs = _setTs = setTime(what);
        _setAmount = number("amount"_k);
    }
    if (const Ref<City> city = _city.lock(); city && !_predicting)
        city->_applySingleUpdate(true);
    return true;
}

void CityResource::_delete() {
    _tick.disconnect();
    if (const Ref<City> city = _city.lock())
        std::erase_if(city->resources, [this](const auto& entry) { return entry.second == this; });
    SyncedData::_delete();
}

/// The server keeps a balance as it stood at the city's last catch-up, and may send it long after, such as with the
/// answer that follows a lost one. Counted from its arrival, the time in between would be lost. A city without a
/// believable catch-up time has its balances counted from their arrival.
double CityResource::setTime(const Delta& what) const {
    const double now = serverTime();
    const Ref<City> city = _city.lock();
    return what.isFromServer() && city ? PlausibleCatchUp(city->last_catchup_ts(), now).value_or(now) : now;
}

void CityResource::predict() {
    const Ref<City> city = _city.lock();
    const std::optional<double> amount = optionalNumber("amount"_k);
    if (!city || !amount)
        return;

    // The clock moves on even when nothing accrues, or that time would be paid out once something does. When an
    // answer shows that the clock ran ahead, the balance goes back to what the last one set from outside comes to by
    // then, which takes back no more than was counted: not the time that the store stood full or empty.
    const double now = serverTime();
    const double catchUp = PlausibleCatchUp(city->last_catchup_ts(), now).value_or(0);
    const double until = std::max({now, _setTs, catchUp});
    const double from = std::max(std::exchange(_updateTs, until), catchUp);
    const double net = city->getIncome(_internalName) - city->getUpkeep(_internalName);
    const double cap = city->getRssRegenCap(_internalName) * kAmountScale;
    double predicted = runOn(*amount, until - from, net, cap);
    if (until < from) {
        const double byThen = runOn(_setAmount, until - std::max(_setTs, catchUp), net, cap);
        predicted = net > 0 ? std::min(*amount, byThen) : net < 0 ? std::max(*amount, byThen) : *amount;
    }

    if (predicted == *amount)
        return;
    _predicting = true;
    const ScopeExit done([this] { _predicting = false; });
    // A guess of the client's own, not a change that awaits an answer: a standing expectation would keep the row
    // through a fetch that no longer has it, and would give the server's older balance back when the server next
    // speaks of other fields of the row.
    _applyGuess({{"amount", predicted}});
}

} // namespace veldrane
