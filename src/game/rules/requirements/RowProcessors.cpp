// How each type of requirement row looks, and where a tap on it leads. The features add the types of their own records.

#include "base/Runtime.h"
#include "framework/engine/Localizator.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/requirements/RequirementListUtil.h"

namespace veldrane::RequirementListUtil {

namespace {

using Display = std::optional<RequirementDisplay>;
using ViewClose = std::function<void()>;

Display buildQueue(const RequirementRow&, const ViewClose&) {
    return {{.name = localize("requirements_queue_full"), .image = "pi_buildqueue_2.png"}};
}

// An unknown bonus still gets a display, with an empty name and image.
Display unlock(const RequirementRow& row, const ViewClose&) {
    const NamedBonus* bonus = NamedBonus::GetByUID(row.uid);
    return {{.name = nameOf(bonus), .image = bonus ? bonus->icon() : ""}};
}

// The constructor adds the shared types before anything can register through the instance, so a
// later registration of the same type replaces the entry made here.
class Processors final : public Singleton<Processors> {
public:
    Processors() {
        add(RequirementKind::kBuildQueue, buildQueue);
        add(RequirementKind::kUnlock, unlock);
    }

    void add(std::string_view type, Processor processor) { _byType.insert_or_assign(std::string(type), processor); }

    // The keys are views of the strings in `_byType`. They stay valid because no entry is erased
    // and replacing a processor keeps its key.
    std::map<std::string_view, Processor> all() const { return {_byType.begin(), _byType.end()}; }

private:
    std::map<std::string, Processor, std::less<>> _byType;
};

} // namespace

// Lets an action that finishes at once stand where a promise is expected. The action runs when the
// returned function is called, not here.
std::function<Promise<>()> immediate(std::function<void()> action) {
    return [action = std::move(action)] {
        action();
        return Promise<>::Fulfill();
    };
}

int levelOf(const RequirementRow& row) {
    return Value(row.need).integer();
}

std::string nameOf(const StaticData* definition) {
    return definition ? localize(definition->getName()) : "";
}

// Null gives an empty string, as in nameOf, so a processor can pass on a failed lookup without
// checking it.
std::string imageOf(const StaticData* definition) {
    return definition ? definition->getImage() : "";
}

void RegisterProcessor(std::string_view type, Processor processor) {
    Processors::GetInstance().add(type, processor);
}

std::map<std::string_view, Processor> GetProcessMap() {
    return Processors::GetInstance().all();
}

} // namespace veldrane::RequirementListUtil
