#include "sandbox/rules/Bonuses.h"

namespace veldrane::sandbox {

namespace {

class PlayerBonuses final : public BonusSource {
public:
    explicit PlayerBonuses(const Call& call) : _call(call) {}
    double getBonusValue(std::string_view uid) const override { return bonusValue(_call, uid); }

private:
    const Call& _call;
};

Value targetRow(ContentServer& content, const Value& uid) {
    for (const std::string& name : content.sheetNames()) {
        if (!name.ends_with("Target"))
            continue;
        for (const Value& row : content.sheet(name).items()) {
            if (row["uid"] == uid)
                return row;
        }
    }
    return {};
}

bool matches(const Value& row, const BonusParams& params, std::string_view exactField) {
    for (const auto& [field, value] : params.fields()) {
        const Value cell = row[field];
        if (field == exactField && BonusCalculator::IsBlank(cell) && !BonusCalculator::IsBlank(value))
            return false;
        if (!BonusCalculator::Accepts(cell, value))
            return false;
    }
    return row.isTable();
}

} // namespace

double bonusValue(const Call& call, std::string_view uid) {
    return bonusValue(call, uid, 0);
}

double bonusValue(const Call& call, std::string_view uid, int heroId) {
    double total = 0;
    for (const char* model : {"empirebonus", "citybonus", "alliancebonus"}) {
        for (const auto& [key, record] : call.player.records(model).fields())
            total += record[uid].number();
    }
    if (heroId > 0)
        return total + call.player.record("herobonus", std::to_string(heroId))[uid].number();
    // The active hero's own bonuses count too, as the client adds the current hero's to its city's.
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            total += call.player.record("herobonus", Key(key))[uid].number();
    }
    return total;
}

double applyBonuses(const Call& call, double base, std::string_view target, const BonusParams& params,
                    const ExtraBonuses& extras, std::string_view exactField) {
    BonusCalculator calculator;
    for (const Value& bonus : call.content.sheet("NamedBonus").items()) {
        const auto formula = BonusCalculator::FormulaNamed(bonus["formula"].text());
        if (!formula || bonus["target"].text() != target)
            continue;
        const Value rowUid = bonus["target_params"];
        if (BonusCalculator::IsBlank(rowUid) || matches(targetRow(call.content, rowUid), params, exactField))
            calculator.add(*formula, bonusValue(call, bonus["uid"].text()));
    }
    calculator.add(extras, PlayerBonuses(call));
    return calculator.applyTo(base);
}

} // namespace veldrane::sandbox
