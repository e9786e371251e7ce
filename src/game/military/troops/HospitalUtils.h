#pragma once

#include "base/Ref.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

class DocumentController;
class SyncedHealing;

/// How many injured troops the hospital, and its second ward the infirmary, hold, by queue.
namespace HospitalUtils {

using Places = std::map<std::string, double, std::less<>>;

/// Without a queue, that of the troops that name none.
double GetHospitalCapacity(std::optional<std::string_view> queue = {});
double GetInfirmaryCapacity(std::optional<std::string_view> queue = {});
/// For every queue that some unit heals in.
Places GetHospitalCapacities(bool isInfirmary = false);
/// What is left of each. A queue of its own never goes below 0; what overflows it, and the queue of the troops that
/// name none, count against the general hospital, which can be over-full.
Places GetHospitalVacancies(bool isInfirmary = false);
/// Asks first, then cancels the healing. With a page, its time bar waits for the answer.
void ShowCancel(const Ref<SyncedHealing>& healing, DocumentController* page = nullptr);

} // namespace HospitalUtils
} // namespace veldrane
