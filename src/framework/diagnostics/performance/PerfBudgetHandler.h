#pragma once

#include <string_view>

/// The budgets of time and memory that ship with the content. Without them nothing is ever over budget.
namespace veldrane::PerfBudgetHandler {

inline constexpr std::string_view StutterRate = "StutterRate";
inline constexpr std::string_view HitchRate = "HitchRate";

void loadPerfBudgetFile();

bool isFPSDropDetectionBlacklisted(std::string_view tag);
double getStutterRateThreshold(std::string_view tag);
double getHitchRateThreshold(std::string_view tag);
void setFPSDropThresholdsForScene(std::string_view tag);

bool isDurationTagBlackListed(std::string_view tag);
/// Milliseconds.
double getTagTimeThreshold(std::string_view tag);
int getPageLoadTagNumFrames(std::string_view tag);

bool hasFeatureMemBudget(std::string_view feature);
/// Falls back on the feature "default", and then on 0.
double getFeatureMemBudget(std::string_view feature, std::string_view budgetName);
bool hasGameMemBudgets();
double getGameMemBudgets(std::string_view budgetName);

} // namespace veldrane::PerfBudgetHandler
