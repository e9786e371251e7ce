#pragma once

#include "framework/ui/widgets/keyboard/KeyboardType.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane {

/// A document that sits on the keyboard's top edge and belongs to one input. It follows the keyboard until `cleanup`,
/// which closing the document from elsewhere also brings about.
class KeyboardControl : public Object {
public:
    KeyboardControl(std::string documentName, Value documentParams, std::string inputId, KeyboardType::Kind kind);
    ~KeyboardControl() override { destroyControl(); }

    /// Empty while there is none.
    const Ref<rml::Document>& control() const { return _control; }
    /// Replaces any control that there is.
    virtual void createControl();
    void destroyControl();
    void cleanup();

protected:
    virtual void handleKeyboard(const Notification& notification) = 0;

    /// A notification that names no input is for every control.
    bool isForThisInput(const Notification& notification) const;
    Ref<rml::Element> input() const;
    void placeAboveKeyboard();
    void hideAndDestroyControl();

private:
    std::string _documentName;
    Value _documentParams;
    std::string _inputId;
    KeyboardType::Kind _kind;
    Ref<rml::Document> _control;
    Connection _unloading;
    Connections _subscription;
};

} // namespace veldrane
