/*
 * Merges balances from several kinds of record into one table keyed by uid. Each branch of the hub
 * pairs a source with a mapping that turns its records into the same uid and amount shape, so the
 * sink needs no knowledge of where a balance came from. The table is built at the first
 * GetInstance call and then shared; GetAmount reads from it, while GetCurrencyRenderInfo goes
 * straight to the static sheets.
 */
#include "game/items/currency/CurrencyWatcher.h"

#include "framework/data/User.h"
#include "framework/data/streams/PipeHub.h"
#include "framework/data/streams/Sink.h"
#include "framework/data/streams/Source.h"
#include "game/city/CityResource.h"
#include "game/city/Empire.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/items/currency/RechargableCurrency.h"
#include "game/items/currency/UserCurrency.h"
#include "game/items/markets/EmpireMarket.h"

namespace veldrane::CurrencyWatcher {

namespace {

/// The premium balance, which has no synced class of its own.
class FavorSource final : public Pipe {
public:
    void pullAll(Receiver receiver) override { receiver(User::current()->favor()); }
    void shutdown() override { _listening.disconnect(); }

private:
    // Subscribes as soon as the object is built, so a current user must exist by then. This is why
    // the table has to wait for login.
    Connection _listening = User::current()->_addUpdateListener([this](User& user) { _add(user.favor()); });
};

Value balanceOf(std::string_view uid, double amount) {
    return {{"uid", uid}, {"amount", amount}};
}

/// Absent without a definition, which drops the record.
Value balanceOf(const StaticData* definition, double amount) {
    return definition ? balanceOf(definition->uid(), amount) : Value();
}

// The mapping is a plain function pointer, so the lambdas passed in cannot capture anything. The
// cast is dereferenced unchecked, which relies on the source being made for the same Record class.
template <class Record> PipeHub::Branch chain(Value (*toBalance)(const Record&)) {
    return {make<SyncedDataSource>(Record::Class()),
            make<Pipe>(IPipe::Mapping([toBalance](const Value& record) { return toBalance(*record.as<Record>()); }))};
}

// Records that carry an id or type are first resolved to their sheet row for the uid; market
// credit, loyalty and favor have fixed uids instead. A new kind of balance needs a branch here to
// appear in the table.
Ref<PipeHub> CurrencyWatcherSource() {
    return make<PipeHub>(std::vector<PipeHub::Branch>{
        chain<CityResource>([](const auto& held) { return balanceOf(Currency::Get(held.id()), held.getAmount()); }),
        chain<EmpireCurrency>(
            [](const auto& held) { return balanceOf(LegacyCurrency::Get(held.currency_type()), held.balance()); }),
        chain<EmpireMarket>([](const auto& market) { return balanceOf(LegacyCurrency::CREDIT, market.credit()); }),
        chain<Empire>([](const auto& empire) { return balanceOf(LegacyCurrency::LOYALTY, empire.loyalty()); }),
        chain<EmpireInventory>([](const auto& held) { return balanceOf(held.getDefinition(), held.item_count()); }),
        {make<FavorSource>(), make<Pipe>(IPipe::Mapping([](const Value& favor) {
             return balanceOf(LegacyCurrency::FAVOR, favor.number());
         }))},
        chain<UserRechargableCurrency>([](const auto& held) {
            return balanceOf(RechargableCurrency::Get(held.recharge_curr_id()), held.getCount());
        }),
        chain<UserCurrency>([](const auto& held) { return balanceOf(held.currency_uid(), held.balance()); }),
    });
}

struct LiveBalances {
    Ref<KeySink> sink;
};

} // namespace

const Ref<Watcher>& GetInstance() {
    // A reference to the slot in Runtime, so the assignment below is what later calls find.
    Ref<KeySink>& sink = Runtime::get<LiveBalances>().sink;
    if (!sink) {
        sink = CurrencyWatcherSource()->connect(make<KeySink>([](const Value& balance) { return balance["uid"_k]; }));
        // Connecting comes first so that the balances already held, which this pull sends through
        // the hub, have a sink to land in.
        sink->pullAll();
    }
    return sink->getStorage();
}

double GetAmount(std::string_view uid) {
    return GetInstance()->get(uid)["amount"_k].number();
}

RenderInfo GetCurrencyRenderInfo(std::string_view uid) {
    const StaticData* row = StaticData::FetchByUID(uid);
    if (!row)
        return {};
    // Favor items bring their own render info, so they are handled before the general case. Other
    // rows use their icon, or getImage when the icon is missing or empty.
    if (const auto* item = row->as<FavorItem>())
        return {item->getRenderInfo().image, item->getRenderInfo().name};
    return {row->nonEmptyText("icon"_k).value_or(row->getImage()), row->getName()};
}

} // namespace veldrane::CurrencyWatcher
