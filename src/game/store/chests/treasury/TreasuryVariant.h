#pragma once

#include "base/Markup.h"
#include "base/Value.h"

namespace veldrane {

namespace rml {
class Document;
class Element;
} // namespace rml
class CertificateDeposit;
class Investment;

/// This deployment's hooks of the treasury pages and deposit documents. Those it does not need do nothing.
namespace TreasuryVariant {

// The deposit documents.
void InitUI(const Ref<rml::Document>& document, const CertificateDeposit* deposit, bool inProgress,
            std::optional<int> depositId);
void ShowAmountFrame(const Ref<rml::Document>& document, std::string_view elementId);
/// Disabled when the balance is below the minimum or the deposit runs already.
bool CheckDepositStatus(double balance, double minimum, bool hasInvestment, bool disabled);
void ShowSpeedupTreasury(const Value& data);
void OpenGoldStoreFromNewDeposit();
void resetValues(bool skipReset);
void ShowDepositInProgress();
void ShowTopInterestIcons();
void setTopInterestIcon();
void updateUIForTimer();
bool IsDepositInProgress();
void buildUI();
bool updateDepositFlags(bool inProgress);
/// False: a deposit that succeeds closes its document.
inline constexpr bool NeedToUpdateDepositUI = false;

// The treasury page.
std::vector<const CertificateDeposit*> getSortedDeposits(const Value& location);
Markup getCellRML(const Ref<rml::Document>& page, const CertificateDeposit& deposit, const Ref<Investment>& investment);
void BindOnclickEvents(const Ref<rml::Document>& page);
void ShowDeposit(const Ref<rml::Document>& page, bool showCurrent);
void updateTimerBarUI(const Ref<rml::Element>& text, const Ref<rml::Element>& cell, const Ref<rml::Element>& progress);
void Close(const Ref<rml::Document>& page);

} // namespace TreasuryVariant

/// The finished or running style of the current deposit's timer.
namespace TreasuryCurrentDepositVariant {

void updateTimerStyle(const Ref<rml::Document>& document, bool finished);

} // namespace TreasuryCurrentDepositVariant

/// The speed-ups that the speed-up selection popup offers.
namespace TreasuryUtils {

/// `filter` and `totalAwardTime` may be absent. Each entry holds the item's fields and its `item_count`.
std::vector<Value> GetSortedSpeedUps(const std::vector<std::string>& types,
                                     const std::function<bool(const Value&)>& filter = {},
                                     const Value& totalAwardTime = {});

} // namespace TreasuryUtils

namespace TreasuryHelper {

/// The caller's texts, and a button that offers the treasury's upgrade sale.
void showUnlockPopup(Value data);

} // namespace TreasuryHelper

} // namespace veldrane
