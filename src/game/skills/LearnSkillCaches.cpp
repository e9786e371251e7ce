/*
 * Gathers taps on skill levels into few server requests and shows their result before the answer
 * comes. upgrade() and downgrade() count a tap in the skill's entry, queue its key and hold an
 * expectation on its record. _tryNext() decides when to send, and _reqUpgrade() sends one skill's
 * whole net count at once. The answer moves that count into the entry's confirmed level; an error
 * reverts all held taps, those of other skills too. The hero, beast and player caches supply the
 * definitions, records, point budgets and requests.
 */
#include "game/skills/LearnSkillCaches.h"

#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillCategories.h"
#include "game/skills/Skills.h"
#include "platform/app/ZRNotificationCenter.h"

#include <set>

namespace veldrane {

SkillKeyParts consumeSkillKey(std::string_view key) {
    const std::vector<std::string> parts = SyncedData::_unpackKey(key);
    // In a key of three parts the slot stands in the middle: 7, 2 and 15 mean owner 7, slot 2,
    // skill 15. With two parts the second is the skill and there is no slot.
    if (parts.size() >= 3)
        return {parts[0], parts[2], parts[1]};
    return {parts.empty() ? std::string() : parts[0], parts.size() > 1 ? parts[1] : std::string(), std::nullopt};
}

namespace {

int asInt(const std::string& text) {
    return Value(text).integer();
}

/// The definition sheet's cumulative requirements, as whole levels; none for a skill id the sheet does not know.
template <class Definition> std::map<std::string, int> requirementsOf(int skillId, int level) {
    std::map<std::string, int> reqs;
    // An unknown skill gives an empty map, which blocks no downgrade. The cast cuts off any
    // fraction of a needed level.
    if (const std::optional<CountMap> cumulative = Definition::GetCumulativeReqs(skillId, level)) {
        for (const auto& [uid, needed] : *cumulative)
            reqs[uid] = static_cast<int>(needed);
    }
    return reqs;
}

/// Heroes and beasts keep their skills alike: a definition sheet, the learned skills of each owner, and the skills
/// of each owner's presets, whose keys carry the slot. What follows serves both families.
/// The cache's own Skill and Records come in as the first type, as only the caches may name them.
template <class Skill, class Definition, class Bound> std::optional<Skill> unitSkill(const SkillKeyParts& parts) {
    const Definition* definition = Definition::Get(asInt(parts.skill));
    if (!definition)
        return std::nullopt;
    // The type is the tree's id as text, not its name; the point lookups and the sums of pending
    // costs rely on that form. The cost function holds the bare definition pointer, so the
    // definition has to outlive the Skill.
    return Skill{Definition::MaxLevelForSkill(definition->uid()), Bound::GetSkillType(definition->type()),
                 definition->uid(), [definition](int level) { return definition->getPointCost(level); }};
}

template <class Preset, class Bound>
std::optional<int> unitRecordLevel(std::string_view key, const SkillKeyParts& parts) {
    // No record gives nullopt rather than 0, which leaves the caller to choose what an unlearned
    // skill counts as.
    if (parts.slot) {
        const Ref<Preset> record = Preset::Get(std::string(key));
        return record ? std::optional(record->level()) : std::nullopt;
    }
    const Ref<Bound> record = Bound::Get(std::string(key));
    return record ? std::optional(record->level()) : std::nullopt;
}

/// A preset key is tested against the live skills of its slot, a learned one against every learned skill.
template <class Records, class Preset, class Bound> Records unitScan(std::string_view key, const SkillKeyParts& parts) {
    Records records;
    if (parts.slot) {
        records.exists = bool(Preset::Get(std::string(key)));
        if (const auto* skills = Preset::GetForSlot(asInt(parts.owner), asInt(*parts.slot))) {
            for (const auto& [skillId, record] : *skills) {
                // A deleted record stays in the slot's map but no longer holds up the skills it
                // required.
                if (!record->isDeleted())
                    records.scanned.emplace_back(record->skill_id(), record->level());
            }
        }
    } else {
        records.exists = bool(Bound::Get(std::string(key)));
        for (const Ref<Bound>& record : Bound::GetAll())
            records.scanned.emplace_back(record->skill_id(), record->level());
    }
    records.level = unitRecordLevel<Preset, Bound>(key, parts);
    return records;
}

/// A learned skill's shown record also carries its tree's type as the server's will, so that a skill learned for the
/// first time counts in its tree before the answer comes; a preset's records carry the level alone.
template <class Preset, class Bound>
Expectation unitExpect(std::string_view key, const SkillKeyParts& parts, int level, const Value& treeType) {
    Value fields = {{"level", level}};
    if (parts.slot)
        return Preset::_expectByKey(key, fields);
    // An unknown tree type is left out, so the shown record is not given an empty one.
    if (treeType.isPresent())
        fields.set("type", treeType);
    return Bound::_expectByKey(key, fields);
}

double pendingPointsByType(const std::map<std::string, LearnSkillCache::Entry>& cached, std::string_view skillType,
                           bool preset) {
    double pending = 0;
    for (const auto& [key, entry] : cached) {
        // Preset and learned skills draw on separate budgets, so entries of the other sort are
        // passed over. An entry's cost is below 0 after a net downgrade and then lowers the sum.
        if (entry.type == skillType && consumeSkillKey(key).slot.has_value() == preset)
            pending += entry.skill_point_cost;
    }
    return pending;
}

} // namespace

// ---- The shared cache ----

std::optional<int> LearnSkillCache::shownLevel(std::string_view key) const {
    const auto found = cached_skills.find(std::string(key));
    if (found == cached_skills.end())
        return std::nullopt;
    // Confirmed level plus pending count: level 3 with two taps up shows 5, with one tap down 2.
    return found->second.level + found->second.count;
}

bool LearnSkillCache::upgrade(std::string_view key, int levels) {
    if (levels < 1)
        levels = 1;
    const SkillKeyParts parts = split(key);
    const std::optional<Skill> definition = skill(parts);
    if (!definition)
        return false;
    // The budget is also 0 when the owner, the tree or the progression is not found, so such a key
    // ends here with nothing queued.
    if (availablePoints(parts, *definition) <= 0)
        return false;
    const std::string name(key);
    // The level is read from the record on the first tap alone. After that the record already
    // shows the pending levels, and reading it again would count them twice. The entry is a copy
    // until it is stored below, so a refusal leaves the cache as it was.
    Entry entry =
        cached_skills.contains(name)
            ? cached_skills.at(name)
            : Entry{.level = recordLevel(key, parts).value_or(0), .max = definition->max, .type = definition->type};
    // Pending levels count towards the top: at level 3 with one pending, two more would make 6 and
    // are refused when the top is 5.
    if (entry.level + entry.count + levels > entry.max)
        return false;
    for (int step = 0; step < levels; ++step) {
        // The count goes up first, so the cost is that of the level reached: two levels from 3 add
        // the costs of 4 and 5.
        ++entry.count;
        entry.skill_point_cost += definition->pointCost(entry.level + entry.count);
    }
    const int shown = entry.level + entry.count;
    cached_skills[name] = entry;
    // One queue place and one expectation go in per call, however many levels it asks for.
    // _tryNext() drops them in pairs, so the two lists must keep the same order.
    _skillQueue.push_back(name);
    _expected.push_back(expect(key, parts, shown));
    _tryNext(false);
    return true;
}

std::optional<bool> LearnSkillCache::downgrade(std::string_view key, std::optional<int> levels) {
    // Nothing means that the number of levels was unusable, while false means that the downgrade
    // was refused.
    if (!levels || *levels < 0)
        return std::nullopt;
    if (!takesDowngrades())
        return false;
    const SkillKeyParts parts = split(key);
    const std::optional<Skill> definition = skill(parts);
    if (!definition)
        return false;
    const std::string name(key);
    Entry entry =
        cached_skills.contains(name)
            ? cached_skills.at(name)
            : Entry{.level = recordLevel(key, parts).value_or(0), .max = definition->max, .type = definition->type};
    // Pending levels can be taken back before the server knows of them, but the shown level never
    // goes below 0. Whether other skills need the level is not asked here; canDowngradeSkill()
    // answers that.
    if (entry.level + entry.count - *levels < 0)
        return false;
    for (int step = 0; step < *levels; ++step) {
        // The reverse order of upgrade(): the cost of the level being left comes off before the
        // count drops. From 5, two levels take off the costs of 5 and 4, so a tap up and a tap
        // down cancel out in both count and cost.
        entry.skill_point_cost -= definition->pointCost(entry.level + entry.count);
        --entry.count;
    }
    const int shown = entry.level + entry.count;
    cached_skills[name] = entry;
    _skillQueue.push_back(name);
    _expected.push_back(expect(key, parts, shown));
    _tryNext(false);
    return true;
}

bool LearnSkillCache::canDowngradeSkill(std::string_view key, int currentLevel) const {
    const SkillKeyParts parts = split(key);
    const Records records = scan(key, parts);
    const std::optional<Skill> definition = skill(parts);
    if (!records.exists || !definition)
        return false;
    // Level 0 has nothing to take back, and a level above the top is no level of this skill.
    if (currentLevel < 1 || currentLevel > definition->max)
        return false;
    for (const auto& [skillId, level] : records.scanned) {
        const std::map<std::string, int> reqs = cumulativeReqs(skillId, level);
        // When a scanned skill needs this one at level 3, level 3 must stay but level 4 may go, as
        // 3 is still left afterwards.
        if (const auto found = reqs.find(definition->uid); found != reqs.end() && found->second >= currentLevel)
            return false;
    }
    return true;
}

void LearnSkillCache::revert() {
    // Oldest first; the records end at their synced values whatever the order.
    const std::deque<Expectation> held = std::move(_expected);
    // A moved-from deque is in an unspecified state, so it is emptied by hand before the reverts
    // run.
    _expected.clear();
    for (const Expectation& expectation : held)
        expectation.revert();
    // Entries and queue go together with the expectations; taps that were never sent are dropped
    // as well.
    cached_skills.clear();
    _skillQueue.clear();
}

void LearnSkillCache::_tryNext(bool forceSend) {
    // The answer to the running request calls back here, so taps made meanwhile just wait in the
    // queue.
    if (inFlight())
        return;
    // Clears the front of the queue until a skill with something left to send. Three taps on one
    // skill go out as a single request for 3; once it is confirmed the count is 0 and all three
    // places go. A tap up and a tap down also leave 0 and are dropped without a request.
    while (!_skillQueue.empty()) {
        const auto head = cached_skills.find(_skillQueue.front());
        if (head != cached_skills.end() && head->second.count != 0)
            break;
        // A tap whose levels the server has confirmed, or that others cancelled out: its expectation is let go.
        _skillQueue.pop_front();
        if (!_expected.empty())
            _expected.pop_front();
    }
    // Counts skills, not taps, since repeated taps on one skill share an entry.
    const std::set<std::string> distinct(_skillQueue.begin(), _skillQueue.end());
    // With a second skill in the queue the first is sent without waiting. A lone skill is held
    // back for more taps until the timer forces it out.
    if (distinct.size() >= 2 || (distinct.size() == 1 && forceSend)) {
        _reqUpgrade(_skillQueue.front());
        return;
    }
    if (distinct.size() == 1) {
        // A running timer is left alone, so a further tap does not restart it; the queue length
        // noted here tells later whether one came.
        if (!_cache_queue_timer) {
            _cache_queue_timer_count = _skillQueue.size();
            _cache_queue_timer = make<ZRTimer>(kMergeSeconds, _lifetime.guard([this] {
                // Three places at the start and three now mean that the taps have stopped, and the
                // request is forced. A fourth makes the lengths differ, and _tryNext() begins
                // another wait.
                const bool unchanged = _cache_queue_timer_count && *_cache_queue_timer_count == _skillQueue.size();
                if (_cache_queue_timer)
                    _cache_queue_timer->cancel();
                // Must be cleared before _tryNext(), which starts a new timer only when there is
                // none.
                _cache_queue_timer = nullptr;
                _cache_queue_timer_count.reset();
                _tryNext(unchanged);
            }));
        }
        return;
    }
    // Reached only with an empty queue and no request under way.
    cleanup();
}

void LearnSkillCache::_reqUpgrade(const std::string& key) {
    // Checked again here: a reset or another family's request may have set the mark since the sending step looked.
    if (inFlight())
        return;
    const SkillKeyParts parts = split(key);
    // Fixed at the moment of sending. Later taps change the entry's count but not this one, which
    // the answer needs to settle exactly what was sent.
    const int count = cached_skills.at(key).count;
    // Set before the request is handed over, and cleared by both the answer and the error;
    // otherwise no further tap would be sent.
    _onreq = true;
    NetRequest sent = request(parts, count);
    // The direction lies in the action that request() picks from the sign, so the size goes out
    // without it.
    sent.params.set("levels"_k, std::abs(count));
    sent._noqueue = true;
    sent.callback = _lifetime.guard([this, key, count](const Value&) {
        _onreq = false;
        const std::optional<Skill> definition = skill(split(key));
        // The entry is looked up anew, as it may have been cleared while the request was out.
        if (const auto found = cached_skills.find(key); found != cached_skills.end()) {
            Entry& entry = found->second;
            if (definition) {
                if (count < 0) {
                    // Undoes what downgrade() took off: from level 5 with a count of -2 the costs
                    // of 4 and 5 are added back.
                    for (int level = entry.level + count + 1; level <= entry.level; ++level)
                        entry.skill_point_cost += definition->pointCost(level);
                } else {
                    // Takes off what upgrade() added: from level 3 with a count of 2 the costs of
                    // 4 and 5. This has to run before the level changes below, as the range starts
                    // from the old one.
                    for (int level = entry.level + 1; level <= entry.level + count; ++level)
                        entry.skill_point_cost -= definition->pointCost(level);
                }
            }
            // Takes off the sent count rather than setting 0, which keeps taps made in the
            // meantime. Level 3 with 2 sent and 1 tapped since becomes level 5 with 1 pending, and
            // the shown level stays 6.
            entry.count -= count;
            entry.level += count;
        }
        _tryNext(false);
    });
    sent._onError = _lifetime.guard([this](const NetError&) {
        // The mark is cleared first, then all pending taps are given up, not just the ones in this
        // request.
        _onreq = false;
        revert();
    });
    NetController::GetInstance().netRequest(std::move(sent));
}

// ---- Heroes ----

std::optional<LearnSkillCache::Skill> LearnHeroSkillCache::skill(const SkillKeyParts& parts) const {
    return unitSkill<Skill, HeroSkill, BoundHeroSkill>(parts);
}

std::optional<int> LearnHeroSkillCache::recordLevel(std::string_view key, const SkillKeyParts& parts) const {
    return unitRecordLevel<PresetHeroSkill, BoundHeroSkill>(key, parts);
}

LearnSkillCache::Records LearnHeroSkillCache::scan(std::string_view key, const SkillKeyParts& parts) const {
    return unitScan<Records, PresetHeroSkill, BoundHeroSkill>(key, parts);
}

std::map<std::string, int> LearnHeroSkillCache::cumulativeReqs(int skillId, int level) const {
    return requirementsOf<HeroSkill>(skillId, level);
}

double LearnHeroSkillCache::availablePoints(const SkillKeyParts& parts, const Skill& skill) const {
    const Ref<Hero> hero = Hero::Get(asInt(parts.owner));
    if (!hero || skill.type.empty())
        return 0;
    const int typeId = asInt(skill.type);
    // A preset key is checked against its slot's own budget, a learned skill against the hero's.
    return parts.slot ? hero->availPresetSkillPointsByType(asInt(*parts.slot), typeId)
                      : hero->availableSkillPointsByType(typeId);
}

Expectation LearnHeroSkillCache::expect(std::string_view key, const SkillKeyParts& parts, int level) const {
    // Stays absent when the skill or its category is not found; the expectation then carries the
    // level alone.
    Value treeType;
    if (const HeroSkill* definition = HeroSkill::Get(asInt(parts.skill))) {
        if (const HeroSkillCategory* category = HeroSkillCategory::GetBySkillType(definition->type()))
            treeType = Value(category->type_id());
    }
    return unitExpect<PresetHeroSkill, BoundHeroSkill>(key, parts, level, treeType);
}

NetRequest LearnHeroSkillCache::request(const SkillKeyParts& parts, int count) const {
    const bool up = count > 0;
    if (!parts.slot) {
        return {.controller = "hero",
                .action = up ? "learn_skill" : "downgrade_skill",
                .params = {{"hero_id", parts.owner}, {"skill_id", parts.skill}}};
    }
    const int slot = asInt(*parts.slot);
    // Slots above the offset belong to skill presets and are sent without it: 1000002 goes out as
    // 2. Lower slots take the other pair of actions and are sent as they stand.
    if (slot > HeroSkillPreset::kPresetSlotIdOffset) {
        return {.controller = "hero",
                .action = up ? "assign_skill_preset_skill" : "downgrade_skill_preset_hero_skill",
                .params = {{"preset_slot_id", std::to_string(HeroSkillPreset::getSlotId(slot))},
                           {"skill_id", parts.skill}}};
    }
    return {.controller = "hero",
            .action = up ? "preset_skills" : "downgrade_preset_hero_skill",
            .params = {{"preset_slot_id", *parts.slot}, {"skill_id", parts.skill}}};
}

double LearnHeroSkillCache::cachedSkillPointsByType(std::string_view skillType, bool preset) const {
    // The type must be the tree's id as text, as the entries keep it; a type name would match
    // nothing and give 0.
    return pendingPointsByType(cached_skills, skillType, preset);
}

// ---- Beasts ----

std::optional<LearnSkillCache::Skill> LearnBeastSkillCache::skill(const SkillKeyParts& parts) const {
    return unitSkill<Skill, BeastSkill, BoundBeastSkill>(parts);
}

std::optional<int> LearnBeastSkillCache::recordLevel(std::string_view key, const SkillKeyParts& parts) const {
    return unitRecordLevel<PresetBeastSkill, BoundBeastSkill>(key, parts);
}

LearnSkillCache::Records LearnBeastSkillCache::scan(std::string_view key, const SkillKeyParts& parts) const {
    return unitScan<Records, PresetBeastSkill, BoundBeastSkill>(key, parts);
}

std::map<std::string, int> LearnBeastSkillCache::cumulativeReqs(int skillId, int level) const {
    return requirementsOf<BeastSkill>(skillId, level);
}

double LearnBeastSkillCache::availablePoints(const SkillKeyParts& parts, const Skill& skill) const {
    const Ref<SyncedBeastUnit> unit = SyncedBeastUnit::GetByBeastId(asInt(parts.owner));
    const BeastSkill* definition = BeastSkill::Get(asInt(parts.skill));
    if (!unit || !definition)
        return 0;
    (void)skill;
    // The beast unit keeps its points by type name, while skill.type holds the id as text, so the
    // name comes from the definition.
    return parts.slot ? unit->getAvailPresetSkillPoints(asInt(*parts.slot), definition->type())
                      : unit->getAvailSkillPoints(definition->type());
}

Expectation LearnBeastSkillCache::expect(std::string_view key, const SkillKeyParts& parts, int level) const {
    const BeastSkill* definition = BeastSkill::Get(asInt(parts.skill));
    // A beast's record keeps its type as the name, where a hero's keeps the numeric id, so the
    // definition's type goes in unchanged.
    return unitExpect<PresetBeastSkill, BoundBeastSkill>(key, parts, level,
                                                         definition ? Value(definition->type()) : Value());
}

NetRequest LearnBeastSkillCache::request(const SkillKeyParts& parts, int count) const {
    const bool up = count > 0;
    if (!parts.slot) {
        return {.controller = "beast",
                .action = up ? "learn_skill" : "downgrade_skill",
                .params = {{"beast_id", parts.owner}, {"skill_id", parts.skill}}};
    }
    // The slot goes out as it stands in the key, with no offset to take off as for heroes.
    return {.controller = "beast",
            .action = up ? "learn_skillpreset_skill" : "downgrade_skillpreset_skill",
            .params = {{"beast_id", parts.owner}, {"skill_id", parts.skill}, {"skill_preset_slot_id", *parts.slot}}};
}

double LearnBeastSkillCache::cachedSkillPointsByType(std::string_view skillTypeId, bool preset) const {
    return pendingPointsByType(cached_skills, skillTypeId, preset);
}

// ---- The player ----

std::optional<LearnSkillCache::Skill> LearnPlayerSkillCache::skill(const SkillKeyParts& parts) const {
    const PlayerSkill* definition = PlayerSkill::Get(asInt(parts.skill));
    if (!definition)
        return std::nullopt;
    return Skill{PlayerSkill::MaxLevelForSkill(definition->uid()),
                 PlayerSkillCategory::GetSkillType(definition->type()), definition->uid(),
                 [definition](int level) { return definition->getPointCost(level); }};
}

std::optional<int> LearnPlayerSkillCache::recordLevel(std::string_view key, const SkillKeyParts&) const {
    // Player records are looked up by the whole key, so the split parts are not needed here.
    const Ref<BoundPlayerSkill> record = BoundPlayerSkill::Get(std::string(key));
    return record ? std::optional(record->level()) : std::nullopt;
}

LearnSkillCache::Records LearnPlayerSkillCache::scan(std::string_view key, const SkillKeyParts& parts) const {
    Records records;
    records.exists = bool(BoundPlayerSkill::Get(std::string(key)));
    for (const Ref<BoundPlayerSkill>& record : BoundPlayerSkill::GetAll())
        records.scanned.emplace_back(record->skill_id(), record->level());
    records.level = recordLevel(key, parts);
    return records;
}

std::map<std::string, int> LearnPlayerSkillCache::cumulativeReqs(int skillId, int level) const {
    return requirementsOf<PlayerSkill>(skillId, level);
}

double LearnPlayerSkillCache::availablePoints(const SkillKeyParts& parts, const Skill& skill) const {
    const PlayerSkill* definition = PlayerSkill::Get(asInt(parts.skill));
    // Points are paid by the skill's progression; without one, or without a tree type, there is no
    // budget and upgrade() refuses.
    const PlayerSkillProgression* progression = definition ? definition->getProgression() : nullptr;
    if (!progression || skill.type.empty())
        return 0;
    return progression->getAvailablePoints(asInt(skill.type));
}

Expectation LearnPlayerSkillCache::expect(std::string_view key, const SkillKeyParts& parts, int level) const {
    // A skill learned for the first time has no record yet: the shown one carries its tree's type as the server's will,
    // so that the tree counts it (its reset among them) before the answer comes.
    Value fields = {{"level", level}};
    if (const PlayerSkill* definition = PlayerSkill::Get(asInt(parts.skill))) {
        if (const PlayerSkillCategory* category = PlayerSkillCategory::GetBySkillType(definition->type()))
            fields.set("type", category->type_id());
    }
    return BoundPlayerSkill::_expectByKey(key, fields);
}

NetRequest LearnPlayerSkillCache::request(const SkillKeyParts& parts, int) const {
    // The number of levels is not set here; _reqUpgrade() adds it as `levels`.
    return {.controller = "player_skill", .action = "learn_skill", .params = {{"skill_id", parts.skill}}};
}

double LearnPlayerSkillCache::cachedSkillPointsByType(std::string_view skillType) const {
    // Costs are summed by the progression that pays, not by tree, so trees that share a
    // progression lower one another's points. A type with no progression matches no entry and
    // gives 0.
    const PlayerSkillProgression* asked = PlayerSkillProgression::GetBySkillTypeId(Value(skillType).integer());
    double pending = 0;
    for (const auto& [key, entry] : cached_skills) {
        if (entry.type.empty())
            continue;
        const PlayerSkillProgression* paying = PlayerSkillProgression::GetBySkillTypeId(asInt(entry.type));
        if (paying && asked && paying->id() == asked->id())
            pending += entry.skill_point_cost;
    }
    return pending;
}

bool LearnPlayerSkillCache::resetSkillTree(int categoryId, int itemId, bool buy, RequestOwner wait_req_owner,
                                           std::function<void()> wait_req_callback) {
    const PlayerSkillCategory* category = PlayerSkillCategory::Get(categoryId);
    if (!category)
        return false;
    // The reset's own expectations stand apart from the taps': its answer lets go of these alone, and leaves the
    // taps, their queue and their request as they are.
    const int reset = ++_lastReset;
    std::vector<Expectation>& mine = _resets[reset];
    // The tree shows as empty at once. Skills at level 0 are not in the list and need no
    // expectation.
    for (const Ref<BoundPlayerSkill>& skill : BoundPlayerSkill::GetActiveByCategoryType(category->type_id()))
        mine.push_back(BoundPlayerSkill::_expectByKey(skill->key(), {{"level", 0}}));

    // Needs both an owner and a callback; with just one of them the request goes the ordinary way.
    const bool waiting = wait_req_owner.hasOwner() && bool(wait_req_callback);
    const std::string categoryUid = category->uid();
    NetRequest sent{.controller = "inventory",
                    .action = "use_reset_player_skills_item",
                    .params = {{"item_id", itemId}, {"category_id", categoryId}, {"buy", buy ? 1 : 0}}};
    sent._noqueue = true;
    sent.callback = _lifetime.guard([this, reset, categoryUid, itemId, wait_req_callback](const Value&) {
        // Erased without a revert, unlike in the error handler, as the reset went through. This
        // comes before the notification, so that those who hear it no longer meet these
        // expectations.
        _resets.erase(reset);
        ZRNotificationCenter::GetInstance().post(BoundPlayerSkill::RESET_POINTS_TRIGGERED,
                                                 {{"category_uid", categoryUid}});
        // Called on success even without an owner, whereas the error handler calls it only for a
        // waiting request.
        if (wait_req_callback)
            wait_req_callback();
        if (const FavorItem* item = FavorItem::Get(itemId))
            Toasts::pushToastWithTitle(Toasts::kDocument, localize(item->getName()),
                                       localize("player_skill_reset_use_success"), item->getImage());
    });
    sent._onError = _lifetime.guard([this, reset, waiting, wait_req_callback](const NetError&) {
        // Puts back the levels this reset hid; pending taps and other resets keep their
        // expectations.
        if (const auto found = _resets.find(reset); found != _resets.end()) {
            for (const Expectation& own : found->second)
                own.revert();
            _resets.erase(found);
        }
        if (waiting)
            wait_req_callback();
    });
    if (waiting) {
        sent._owner = std::move(wait_req_owner);
        NetController::GetInstance().waitRequest(std::move(sent));
    } else {
        NetController::GetInstance().netRequest(std::move(sent));
    }
    // True means that the request was handed over, not that the tree has been reset.
    return true;
}

} // namespace veldrane
