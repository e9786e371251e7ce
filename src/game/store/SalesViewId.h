#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class EmpireInAppSale;
namespace rml {
class Document;
class Element;
} // namespace rml

/// A sale view (layout) as the sheets describe it, found by its view id.
class SalesViewId final : public StaticRecord<SalesViewId> {
public:
    static const SalesViewId* GetByViewId(std::string_view viewId) { return GetByUID(viewId); }
    /// Whether the sale's view still shows it once it is sold out or over.
    static bool ShowOnSoldOut(const EmpireInAppSale& sale);
    /// A view's own touches on its document: the document is marked with the view's template name, so that a style
    /// sheet may tell views apart.
    static void FormatSale(std::string_view viewId, const Ref<rml::Document>& document, const Ref<rml::Element>& cell);
    /// The sale's dynamic elements, with its text substitutions.
    static void FormatDynamicElements(const Ref<rml::Document>& document, EmpireInAppSale& sale);

    std::string template_name() const { return text("template_name"_k); }
    std::string top_prefab() const { return text("top_prefab"_k); }
    bool show_on_sold_out() const { return flag("show_on_sold_out"_k); }
};

} // namespace veldrane
