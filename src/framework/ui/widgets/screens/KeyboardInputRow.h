/*
 * Declares the controller of the keyboard's input row, whose mode is fixed at construction and
 * decides how limits and typing are handled.
 */
#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

/// The document of both preset keyboards.
class KeyboardInputRow final : public DocumentController {
public:
    // Digits refuses other characters and treats a maximum as the largest number; Text accepts
    // anything and treats it as a length.
    enum class Takes { Text, Digits };

    explicit KeyboardInputRow(Takes takes) : _takes(takes) {}

private:
    void onLoad() override;
    void onUnload() override;

    void publishInterface();
    void setMaximum(double maximum) const;
    void showOptions(const Value& options, const Value& onClick, const Value& onFormat) const;
    void filterInput(rml::Event& event) const;
    void confirm() const;
    void hideKeyboard() const;

    Takes _takes;
};

} // namespace veldrane
