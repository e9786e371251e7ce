/*
 * Keeps a list of conditions for each document name in state shared by the run, and evaluates them
 * anew at each check, so the answer may change between calls.
 */
#include "game/app/GlobalDocRequirements.h"

#include "base/Runtime.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace veldrane::GlobalDocRequirements {
namespace {

struct Requirements {
    std::map<std::string, std::vector<std::function<bool()>>, std::less<>> byDocument;
};

} // namespace

void AddDocRequirement(std::string_view documentName, std::function<bool()> requirement) {
    Runtime::get<Requirements>().byDocument[std::string(documentName)].push_back(std::move(requirement));
}

bool CheckDocRequirements(std::string_view documentName) {
    const auto& byDocument = Runtime::get<Requirements>().byDocument;
    const auto found = byDocument.find(documentName);
    // Stops at the first condition that fails, so later ones may not run. A condition must not add
    // another to the same document, as that could move the vector being walked.
    return found == byDocument.end() || std::ranges::all_of(found->second, [](const auto& holds) { return holds(); });
}

} // namespace veldrane::GlobalDocRequirements
