#pragma once

#include "base/Ref.h"
#include "game/research/ResearchUnlockManager.h"

namespace veldrane {

namespace rml {
class Document;
class Element;
} // namespace rml

/// The celebrations and the fog of a research page document, whose scroll container is "research_content".
namespace ResearchEffects {

inline constexpr int kMaxRetries = 10;
inline constexpr double kRetryInterval = 0.1;

struct ParallaxLayer {
    std::vector<std::string> image_list;
    double scroll_multiplier = 0;
};
struct UnlockEffectSettings {
    bool always_show_effect = false;
    bool scroll_to_lowest = true;
};

void SetupParallexBg(rml::Element& scrollable, const std::vector<ParallaxLayer>& layers);
void PlayUnlockEffect(const Ref<rml::Document>& document, std::string_view researchUid);
/// Plays the effect on the nodes seen unlocked for the first time and scrolls to one of them; one task per document.
void showUnlockEffect(const Ref<rml::Document>& document, const ResearchUnlockManager& unlocks,
                      ResearchUnlockManager::Candidates candidates, const UnlockEffectSettings& settings);
/// False, with a log line, when no effect starts.
bool showInstantUpgradeEffect(const Ref<rml::Element>& element);
void showFogEffect(const Ref<rml::Document>& document, const std::vector<std::string>& nodes);
/// Ends the document's tasks and its sparkles.
void onunload(const Ref<rml::Document>& document);
/// The emitters of the sparkles still going over the document's nodes.
std::vector<int> UnlockSparkles(const Ref<rml::Document>& document);
/// Whether the document has an unlock-effect task.
bool HasUnlockTask(const Ref<rml::Document>& document);

} // namespace ResearchEffects

} // namespace veldrane
