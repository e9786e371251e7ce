#pragma once

#include "framework/ui/views/kinds/PropertyBinding.h"

#include <functional>

namespace veldrane {

/// Writes "left" as given and reads the element's offset left.
class LeftComponent : public PropertyComponent {
public:
    using PropertyComponent::PropertyComponent;

    Value getValue() const override;
};

/// Writes "top" as given and reads the element's offset top.
class TopComponent : public PropertyComponent {
public:
    using PropertyComponent::PropertyComponent;

    Value getValue() const override;
};

/// Writes "width" as given and reads the element's client width.
class WidthComponent final : public PropertyComponent {
public:
    using PropertyComponent::PropertyComponent;

    Value getValue() const override;
};

/// Writes "height" as given and reads the element's client height.
class HeightComponent final : public PropertyComponent {
public:
    using PropertyComponent::PropertyComponent;

    Value getValue() const override;
};

/// The left edge on the screen. Writing it moves the element's own "left" by the difference.
class AbsoluteLeftComponent final : public LeftComponent {
public:
    using LeftComponent::LeftComponent;

    Value getValue() const override;

private:
    void updateElement(const std::string& text, const Value& value) override;
};

/// The top edge on the screen. Writing it moves the element's own "top" by the difference.
class AbsoluteTopComponent final : public TopComponent {
public:
    using TopComponent::TopComponent;

    Value getValue() const override;

private:
    void updateElement(const std::string& text, const Value& value) override;
};

/// The left edge as a fraction of the offset parent's width, or of the window's without a parent. It reads 1 against
/// a parent of no width.
class PercentLeftComponent : public PercentPropertyComponent {
public:
    using PercentPropertyComponent::PercentPropertyComponent;

    Value getValue() const override;

protected:
    /// What is measured, in pixels.
    virtual double _getValue() const;
    /// What it is measured against, in pixels.
    virtual double getMaxValue() const;
};

/// The top edge as a fraction of the offset parent's height.
class PercentTopComponent : public PercentLeftComponent {
public:
    using PercentLeftComponent::PercentLeftComponent;

protected:
    double _getValue() const override;
    double getMaxValue() const override;
};

/// The client width as a fraction of the offset parent's width.
class PercentWidthComponent final : public PercentLeftComponent {
public:
    using PercentLeftComponent::PercentLeftComponent;

protected:
    double _getValue() const override;
};

/// The client height as a fraction of the offset parent's height.
class PercentHeightComponent final : public PercentTopComponent {
public:
    using PercentTopComponent::PercentTopComponent;

protected:
    double _getValue() const override;
};

/// One form of one edge or extent, with the component that measures it.
class BoundsPropertyBinding final : public PropertyBinding {
public:
    using ComponentClass = std::function<Ref<ComponentInterface>(rml::Element&, const std::string&)>;

    BoundsPropertyBinding(ViewModel& model, const std::string& property, const std::string& styleProperty,
                          ComponentClass componentClass, const std::vector<std::string>& relatedProperties);

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;

    ComponentClass _componentClass;
};

/// An element's position and size in pixels, as fractions of its offset parent, and on the screen. After one form is
/// written, the others of that edge read the element.
class BoundsBinding final : public CompoundBinding {
public:
    static constexpr Key LEFT_PROPERTY = "left"_k;
    static constexpr Key PERCENT_LEFT_PROPERTY = "percent_left"_k;
    static constexpr Key ABSOLUTE_LEFT_PROPERTY = "absolute_left"_k;
    static constexpr Key TOP_PROPERTY = "top"_k;
    static constexpr Key PERCENT_TOP_PROPERTY = "percent_top"_k;
    static constexpr Key ABSOLUTE_TOP_PROPERTY = "absolute_top"_k;
    static constexpr Key WIDTH_PROPERTY = "width"_k;
    static constexpr Key PERCENT_WIDTH_PROPERTY = "percent_width"_k;
    static constexpr Key HEIGHT_PROPERTY = "height"_k;
    static constexpr Key PERCENT_HEIGHT_PROPERTY = "percent_height"_k;

    explicit BoundsBinding(ViewModel& model);
};

} // namespace veldrane
