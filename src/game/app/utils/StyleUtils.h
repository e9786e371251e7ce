#pragma once

#include "base/Markup.h"
#include "base/Value.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
class Element;
class StyleSheet;
} // namespace rml

/// The style sheets that have been merged into one document already, so that each is read once. A caller keeps it.
using StyleSheetCache = std::set<std::string, std::less<>>;

/// Adds the rules to the document's sheet; identical rules take the new form. Nothing without text.
void loadRcssToDocument(const Ref<rml::Document>& document, std::string_view rcss);
/// Applies a description of element id to attribute to value below the root. "text", "img", "anim" and "class" have
/// their own meaning; "none" clears what the attribute sets, and an empty value leaves it alone.
void renderDynamicElements(const Ref<rml::Element>& root, std::string_view description, const Value& values = {});
/// Colours the bar's "progress_bar" by the first threshold that the percent does not exceed.
void updateThresholdedBarColor(const Ref<rml::Element>& bar, double percent, const std::vector<std::string>& colors,
                               const std::vector<double>& thresholds);

namespace GameUtils {

/// Each sheet that the block links and the cache lacks, combined into `sheet` (or the first becomes it). Empty when
/// nothing was combined. A cache remembers a sheet that was missing too.
Ref<const rml::StyleSheet> CombineStyleSheet(Ref<const rml::StyleSheet> sheet, std::string_view block,
                                             StyleSheetCache* cache);
/// Merges the block's linked sheets into the element's document, then makes the block the element's markup.
void SetStyleAndInnerRMLWithCache(const Ref<rml::Element>& element, const Markup& block,
                                  StyleSheetCache* cache = nullptr);
/// Lets the container scroll when the document reaches below the bottom bar, less the space.
void long_popup_scrollable(const Ref<rml::Document>& document, std::string_view containerId, double space = 20);
void loadDocumentToCache(std::string_view name);

} // namespace GameUtils

} // namespace veldrane
