#pragma once

#include "base/Ref.h"

#include <optional>

#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
}
class SyncedData;

/// The time bars of the research that runs, on a research page: each with the research's name, the time left and a
/// help or speed-up button, while the research's node is marked as running.
namespace ResearchPageHelper {

/// The height that one bar takes on a page.
struct ResearchTimers {
    static constexpr double TIMER_HEIGHT = 30;
};
inline constexpr std::size_t TIMER_TITLE_CHARS_MAX = 25;

/// Element ids of one bar's box and of its parts inside it.
struct TimebarParam {
    std::string container;
    std::string id = "timebar_speedup_bar";
    std::string title_text = "timebar_speedup_bar_text";
    std::string speedup_btn = "timebar_speedup_btn";
    std::string speedup_text = "timebar_speedup_btn_text";
    std::string time_progress = "time_progress";
    bool hide_help = false;
    bool hide_speedup = false;
};

/// A research that runs: the player's, or the alliance's.
struct RunningResearch {
    int research_id = 0;
    double start_time = 0;
    double completion_time = 0;
    std::optional<std::string> max_speedup_tier;
    /// The record, whose updates the bar follows.
    Ref<SyncedData> record;
};

std::vector<TimebarParam> CreateTimebarDefaultParams(const std::vector<std::string>& containerIds);
TimebarParam CreateTimebarParam(std::string container, std::string id, std::string titleText, std::string speedupBtn,
                                std::string speedupText, std::string timeProgress, bool hideHelp, bool hideSpeedup);

/// One configuration for each research, in the same order; a mismatch sets nothing up.
void InitResearchTimers(const Ref<rml::Document>& document, const std::vector<RunningResearch>& researches,
                        const std::vector<TimebarParam>& config);
/// Leaves the boxes and the node marks as they are.
void DeinitResearchTimers(const Ref<rml::Document>& document);
void UpdateResearchTimers(const Ref<rml::Document>& document);
/// Bar indexes count from 1.
void OnClickedHelp(const Ref<rml::Document>& document, int index);
void OnClickedSpeedup(const Ref<rml::Document>& document, int index);

} // namespace ResearchPageHelper

} // namespace veldrane
