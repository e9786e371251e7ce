#pragma once

#include "base/Value.h"

#include <functional>

namespace veldrane {

namespace rml {
class Document;
}
class CertificateDeposit;

/// The open deposit document of either treasury: the deposit shown, the amount within its bounds, and the deposit,
/// withdraw and cancel requests. The running deposits are the city's investment records, which the answers bring.
namespace BuildTreasuryShared {

using Handler = std::function<void()>;

void InitDocument(const Ref<rml::Document>& document);
void SetCertificateDeposit(const CertificateDeposit* deposit);
const CertificateDeposit* GetCertificateDeposit();
void SetDepositID(std::optional<int> depositId);
std::optional<int> GetDepositID();
void SetDepositInProgress(bool inProgress);
void SetAmountToDeposit(double amount);
/// Seconds of speed-up time.
void SetAmountRequiredDeposit(double seconds);
void SetLocation(int location);
/// Kept for the deployments that use it; it changes nothing here.
void ForceDepositOn(bool force);

double MinDeposit();
/// The smaller of the deposit's maximum and the balance.
double MaxDeposit();
void RefreshUI(bool skipReset = false);
void SliderChanged();
void MinusClicked();
void PlusClicked();
void InputChanged();
void UnbindKeyboard();
void GetGoldClicked();
void DepositClicked();
void requestDeposit(const Value& depositItems, double favorCost, Handler onSuccess, Handler onError);
void WithdrawClicked();
void cancelClicked();
bool HasActiveInvestmentOnDepositId(int location);
/// True when the balance falls short of the minimum.
bool HasEnoughCurrentFavor();
void LoadErrorActiveDepositMessage();
void LoadErrorNotEnoughCurrency();

} // namespace BuildTreasuryShared

} // namespace veldrane
