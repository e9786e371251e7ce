#pragma once

#include "base/Markup.h"
#include "base/Ref.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
class Element;
} // namespace rml

class CountDownTimer;
class EmpireDungeon;
class PrizeCave;

/// What differs between the deployments' ways into the prize cave: a list of caves, or a single cave.
struct PrizeCaveRootVariant {
    std::string_view enterCaveRequestName;
    int forceV2Flush = 0;
    std::string_view prizeCaveListId;
    std::string_view unusedBodyId;
    /// The cave that the chest popup, and so the opening of a chest, names.
    std::optional<int> (*caveIdOrNil)(int caveId) = nullptr;
    /// The cells of the answer of `get_caves`, in the order shown.
    std::vector<Markup> (*getPrizeCaveList)(const Value& caves) = nullptr;
    Markup (*getCaveRml)(const PrizeCave& cave, int eventId, int eventKind) = nullptr;
    /// Scrolls the list once it has been laid out.
    void (*afterLayout)(rml::Document& document) = nullptr;
    /// Shows which cave is being entered.
    void (*updateEnteringCave)(rml::Document& document) = nullptr;
    void (*FreeAttack)(EmpireDungeon& model) = nullptr;
    /// The id of a cave's enter element; empty without a cave.
    std::string (*GetCaveEnterRmlId)(const PrizeCave* cave) = nullptr;
    Ref<CountDownTimer> (*GetCountTimer)(rml::Document& document, const Ref<rml::Element>& element, double seconds,
                                         std::function<void()> onEnd) = nullptr;
};

namespace PrizeCaveRoot {
std::optional<int> sameCave(int caveId);
std::optional<int> noCave(int caveId);
std::vector<Markup> getPrizeCaveList(const Value& caves);
std::vector<Markup> getSingleCave(const Value& caves);
Markup getCaveRml(const PrizeCave& cave, int eventId, int eventKind);
Markup getSingleCaveRml(const PrizeCave& cave, int eventId, int eventKind);
void afterLayout(rml::Document& document);
void noLayout(rml::Document& document);
void updateEnteringCave(rml::Document& document);
void updateEnteringSingleCave(rml::Document& document);
void FreeAttack(EmpireDungeon& model);
void FreeAttackWithoutCave(EmpireDungeon& model);
std::string GetCaveEnterRmlId(const PrizeCave* cave);
std::string GetSingleCaveEnterRmlId(const PrizeCave* cave);
Ref<CountDownTimer> GetCountTimer(rml::Document& document, const Ref<rml::Element>& element, double seconds,
                                  std::function<void()> onEnd);
} // namespace PrizeCaveRoot

/// The list of caves, which this build uses.
inline constexpr PrizeCaveRootVariant PrizeCaveRootVariantV2{.enterCaveRequestName = "enter_cave_v2",
                                                             .forceV2Flush = 0,
                                                             .prizeCaveListId = "prize_cave_list_v2",
                                                             .unusedBodyId = "building_body_v1",
                                                             .caveIdOrNil = PrizeCaveRoot::sameCave,
                                                             .getPrizeCaveList = PrizeCaveRoot::getPrizeCaveList,
                                                             .getCaveRml = PrizeCaveRoot::getCaveRml,
                                                             .afterLayout = PrizeCaveRoot::afterLayout,
                                                             .updateEnteringCave = PrizeCaveRoot::updateEnteringCave,
                                                             .FreeAttack = PrizeCaveRoot::FreeAttack,
                                                             .GetCaveEnterRmlId = PrizeCaveRoot::GetCaveEnterRmlId,
                                                             .GetCountTimer = PrizeCaveRoot::GetCountTimer};
/// One cave, for deployments that show no list.
inline constexpr PrizeCaveRootVariant PrizeCaveRootVariantV1{
    .enterCaveRequestName = "enter_cave",
    .forceV2Flush = 0,
    .prizeCaveListId = "prize_cave_list_v1",
    .unusedBodyId = "building_body_v2",
    .caveIdOrNil = PrizeCaveRoot::noCave,
    .getPrizeCaveList = PrizeCaveRoot::getSingleCave,
    .getCaveRml = PrizeCaveRoot::getSingleCaveRml,
    .afterLayout = PrizeCaveRoot::noLayout,
    .updateEnteringCave = PrizeCaveRoot::updateEnteringSingleCave,
    .FreeAttack = PrizeCaveRoot::FreeAttackWithoutCave,
    .GetCaveEnterRmlId = PrizeCaveRoot::GetSingleCaveEnterRmlId,
    .GetCountTimer = PrizeCaveRoot::GetCountTimer};

} // namespace veldrane
