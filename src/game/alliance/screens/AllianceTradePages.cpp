#include "game/alliance/screens/AllianceScreens.h"

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetSession.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/alliance/screens/AllianceHomeVariants.h"
#include "game/alliance/screens/AllianceManagementVariants.h"
#include "game/city/City.h"
#include "game/items/currency/Currency.h"
#include "platform/rml/Element.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>
#include <map>

namespace veldrane::AllianceScreens {

namespace {

/// The members to whom the player may send resources; each row's button opens the trade page for that member.
class TradeMembersPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("alliance_trade_title"); });
        AllianceMembersVariant::onLoad(document(), data());
        netRequest({.controller = "alliance",
                    .action = "get_members",
                    .callback = guard([this](const Value& reply) { fill(reply["members"_k]); }),
                    ._noqueue = true});
    }

    void fill(const Value& members) {
        hide("trade_members_loading");
        removeChildren("trade_member_list");
        const std::int64_t self = NetSession::GetCurrent().getUserId();
        std::vector<Value> list;
        for (const Value& member : members.items())
            if (member["user_id"_k].integer64() != self)
                list.push_back(member);
        stableSort(list, [](const Value& a, const Value& b) {
            return std::pair(a["rank"_k].integer(), a["power"_k].number()) >
                   std::pair(b["rank"_k].integer(), b["power"_k].number());
        });
        setVisible("trade_members_empty", list.empty());
        for (const Value& member : list) {
            const std::int64_t memberId = member["user_id"_k].integer64();
            const Subtree row =
                append("trade_member_list", markup("<div id='trade_member_{}' class='member_row'>{}</div>", memberId,
                                                   AllianceMembersVariant::member_trade_rml()));
            if (const Ref<rml::Element> shaded = row.find({}))
                AllianceMembersVariant::setDarkClasses(*shaded);
            row.setImage("rank_icon",
                         fmt::format("alliance_crownrank{}_icon.png", std::clamp(member["rank"_k].integer(), 1, 5)));
            row.setText("player_name", member["name"_k].text());
            row.setText("power", comma_format(member["power"_k].number()));
            row.onClick("trade_button", [memberId, name = member["name"_k].text()] {
                pushDocument(kTradePage, {{"member_id", memberId}, {"name", name}});
            });
        }
    }
};

/// The trade with one member: a row for each resource that may be traded, its amount chosen by slider or typed, up
/// to what the city holds and the market lets through for the resource's tier, with the market's tax on top.
class TradePage final : public DocumentController {
    struct Row {
        std::string uid;
        int tier = 1;
        double held = 0;
        double tax = 0;
        double amount = 0;
    };

    void onLoad() override {
        publish("getTopTitle", [] { return localize("alliance_trade_title"); });
        publish("updateSliderInput", [this](const Value& index) { fromSlider(index.integer()); });
        publish("updateTextInput", [this](const Value& index) { fromText(index.integer()); });
        publish("clickText", [this](const Value& index) { clearZero(index.integer()); });
        AllianceTradeDetailsVariant::onLoad(document(), data());
        setMarkup("trade_loading", markup("{}", AllianceTradeDetailsVariant::getLoadImageRml()));
        setLocalizedText("trade_recipient", "alliance_trade_to", {{"name", param("name"_k).text()}});
        onClick("trade_send", [this] { send(); });
        fill();
    }

    /// The tax of a tier: the market's own for the tier where it has one, else the market's general tax.
    static double taxFor(const City& city, int tier) {
        const double own = city.getTaxRateForTier(tier);
        return own > 0 ? own : city.getMarketTaxRate();
    }

    void fill() {
        const Ref<City> city = City::current();
        const StaticClass* sheet = StaticData::FindClass("Currency");
        removeChildren("trade_rows");
        _rows.clear();
        if (!city || !sheet) {
            show("trade_empty");
            return;
        }
        for (const Currency* currency : Currency::GetAll()) {
            if (!currency->meetsDisplayRequirements() || !currency->isTradable())
                continue;
            Row row{.uid = currency->uid(), .tier = currency->tier().value_or(1)};
            row.held = std::floor(city->getResourceByUID(row.uid));
            row.tax = taxFor(*city, row.tier);
            const int index = static_cast<int>(_rows.size());
            const Subtree shown = append(
                "trade_rows", AllianceTradeDetailsVariant::getTradeSliderRML({.index = index,
                                                                              .resource = sheet->GetByUID(row.uid),
                                                                              .resource_cap = mostOf(*city, row),
                                                                              .amount_text = "0",
                                                                              .is_tiered_feature = true}));
            showTax(shown, row.tax);
            _rows.push_back(row);
        }
        setVisible("trade_empty", _rows.empty());
        refresh();
    }

    /// The row's tax as the market takes it, where the sheet's row has none of its own.
    static void showTax(const Subtree& shown, double tax) {
        const Ref<rml::Element> root = shown.root();
        for (std::size_t i = 0; root && i < root->GetNumChildren(); ++i)
            if (const Ref<rml::Element> child = root->GetChild(i); child && child->IsClassSet("tax"))
                child->SetInnerRML(markup("{} {}%", localize("alliancetradedetails_tax"),
                                          fmt::format("{:g}", std::round(tax * 10000) / 100)));
    }

    /// The cap of the tier less what the other rows of that tier already send.
    double capLeft(const City& city, std::size_t except) const {
        const int tier = _rows[except].tier;
        double used = 0;
        for (std::size_t i = 0; i < _rows.size(); ++i)
            if (i != except && _rows[i].tier == tier)
                used += _rows[i].amount;
        return std::max(0.0, city.getTradeCapForTier(tier) - used);
    }

    /// The most of the resource that may go: the tier's cap, and what the city holds with the tax paid on top.
    static double mostOf(const City& city, const Row& row) {
        const double affordable = std::floor(row.held / (1 + row.tax));
        return std::max(0.0, std::min(city.getTradeCapForTier(row.tier), affordable));
    }

    void fromSlider(int index) {
        if (index < 0 || index >= static_cast<int>(_rows.size()))
            return;
        setAmount(static_cast<std::size_t>(index), Value(getValue(fmt::format("slider_{}", index))).number(0));
    }

    void fromText(int index) {
        if (index < 0 || index >= static_cast<int>(_rows.size()))
            return;
        const std::string typed = getValue(fmt::format("slider_text_{}", index));
        double amount = 0;
        try {
            amount = typed.empty() ? 0 : std::stod(typed);
        } catch (const std::exception&) {
            amount = 0;
        }
        setAmount(static_cast<std::size_t>(index), amount, typed);
    }

    /// A tap on an amount of nothing clears it, so that what is typed replaces it.
    void clearZero(int index) {
        if (index >= 0 && index < static_cast<int>(_rows.size()) && _rows[static_cast<std::size_t>(index)].amount <= 0)
            setValue(fmt::format("slider_text_{}", index), "");
    }

    /// Keeps the amount within what may go, and shows it on both the slider and the text; what the player is typing
    /// stays as typed while it is the amount.
    void setAmount(std::size_t index, double wanted, std::string_view typed = {}) {
        const Ref<City> city = City::current();
        if (!city)
            return;
        const double affordable = std::floor(_rows[index].held / (1 + _rows[index].tax));
        const double amount = std::clamp(std::floor(std::isfinite(wanted) ? wanted : 0), 0.0,
                                         std::min(affordable, capLeft(*city, index)));
        _rows[index].amount = amount;
        setValue(fmt::format("slider_{}", index), amount);
        if (const std::string shown = fmt::format("{:.0f}", amount); shown != typed)
            setValue(fmt::format("slider_text_{}", index), shown);
        refresh();
    }

    /// Each row's capacity left, and the send button, which needs something to send.
    void refresh() {
        const Ref<City> city = City::current();
        bool any = false;
        for (std::size_t i = 0; city && i < _rows.size(); ++i) {
            setText(fmt::format("cap_text_{}", i), comma_format(capLeft(*city, i) - _rows[i].amount));
            any = any || _rows[i].amount > 0;
        }
        setEnabled("trade_send", any && !_sending);
        setClass("trade_send", "disabled", !any || _sending);
    }

    void send() {
        Value resources = Value::map();
        for (const Row& row : _rows)
            if (row.amount > 0)
                resources.set(row.uid, row.amount);
        if (resources.empty() || _sending)
            return;
        _sending = true;
        refresh();
        netWaitRequest(
            {.controller = "march",
             .action = "trade",
             .params = {{"member_id", param("member_id"_k).integer64()}, {"resources", json::encode(resources)}},
             .callback = guard([this](const Value&) { close(); }),
             ._onError = guard([this](const NetError&) {
                 _sending = false;
                 refresh();
             })});
    }

    std::vector<Row> _rows;
    bool _sending = false;
};

} // namespace

void RegisterTradePages() {
    Documents::Register<TradeMembersPage>(kTradeMembersPage);
    Documents::Register<TradePage>(kTradePage);
}

} // namespace veldrane::AllianceScreens
