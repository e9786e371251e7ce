/*
 * Changes how documents look at run time: it merges style sheets, applies JSON descriptions,
 * colours bars and limits the height of long popups. Markup given to SetStyleAndInnerRMLWithCache
 * has its links found by linkedSheets, their text read by readSheet and the parsed rules merged by
 * CombineStyleSheet, and only then goes into the element. Combining yields a sheet that still has
 * to be set on the document. The caller's cache carries the names already handled from one call to
 * the next.
 */
#include "game/app/utils/StyleUtils.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "platform/app/SystemTime.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"
#include "platform/rml/StyleSheet.h"
#include "platform/storage/FileManager.h"

#include <algorithm>
#include <cctype>

namespace veldrane {
namespace {

constexpr std::string_view kBottomBarDocument = "bottom_bar.rml";
constexpr std::string_view kBottomBar = "bottom_bar";

// Slashes, hyphens and blanks are not among them, so a link with a path is skipped. The cast is
// needed because isalnum is undefined for negative char values.
bool isSheetNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

/// The href of each "<link ... />" stretch, commented out or not; one without a plain name is skipped.
std::vector<std::string> linkedSheets(std::string_view block) {
    std::vector<std::string> names;
    for (std::size_t start = block.find("<link"); start != std::string_view::npos;
         start = block.find("<link", start + 1)) {
        // An unclosed tag ends the whole scan, since no later one can be closed either.
        const std::size_t end = block.find("/>", start);
        if (end == std::string_view::npos)
            break;
        const std::string_view tag = block.substr(start, end - start);
        const std::size_t href = tag.find("href=\"");
        if (href == std::string_view::npos)
            continue;
        // Six is the length of the text searched for, quote included, so the name begins there.
        // Without a closing quote its length becomes 0 and it is skipped.
        const std::size_t first = href + 6, last = tag.find('"', first);
        const std::string_view name = tag.substr(first, last == std::string_view::npos ? 0 : last - first);
        if (!name.empty() && std::ranges::all_of(name, isSheetNameCharacter))
            names.emplace_back(name);
    }
    return names;
}

std::optional<std::string> readSheet(const std::string& name) {
    platform::FileManager& files = platform::FileManager::GetInstance();
    // A tablet tries its variant first, "shop.tablet.rcss" for "shop.rcss", and takes the common
    // sheet when that is missing or empty.
    if (DeviceConfig::isTablet()) {
        // The last five characters give way whatever they are, as ".rcss" does.
        const std::string tablet = name.substr(0, name.size() >= 5 ? name.size() - 5 : 0) + ".tablet.rcss";
        if (const std::optional<std::string> text = files.readContent(tablet); text && !text->empty())
            return text;
    }
    std::optional<std::string> text = files.readContent(name);
    return text && !text->empty() ? text : std::nullopt;
}

double millisecondsSince(double start) {
    return (systemTime() - start) * 1000;
}

// Goes by the first two letters in either case, so "onclick" and "OnClick" count and a bare "on"
// does not.
bool isEventAttribute(std::string_view attribute) {
    return attribute.size() > 2 && (attribute[0] == 'o' || attribute[0] == 'O') &&
           (attribute[1] == 'n' || attribute[1] == 'N');
}

void applyDynamicAttribute(rml::Element& element, std::string_view attribute, const std::string& value,
                           const Value& values) {
    // An empty value here stands for "none", because the caller skips texts that were empty to
    // begin with.
    if (attribute == "text") {
        element.SetInnerRML(value.empty() ? Markup() : localizeMarkup(value, values));
    } else if (attribute == "img" || attribute == "anim") {
        if (!value.empty())
            return element.SetAttribute("src", value);
        element.RemoveAttribute("src");
        element.SetAttribute("style", "display:none;");
    } else if (attribute == "class") {
        // Adds to the classes already there; the trim removes the leading blank when there were
        // none.
        if (!value.empty())
            element.SetAttribute("class", std::string(strings::trim(element.GetAttribute("class") + " " + value)));
    } else if (isEventAttribute(attribute)) {
        // What the server sends is shown, never run.
        log::warning("A dynamic element may not set the handler %s", std::string(attribute));
    } else {
        element.SetAttribute(attribute, value);
    }
}

} // namespace

void loadRcssToDocument(const Ref<rml::Document>& document, std::string_view rcss) {
    if (!document || rcss.empty())
        return;
    const Ref<const rml::StyleSheet> added = rml::StyleSheet::FromText(rcss);
    const Ref<const rml::StyleSheet> own = document->GetStyleSheet();
    document->SetStyleSheet(own ? own->CombineStyleSheet(*added) : added);
}

void renderDynamicElements(const Ref<rml::Element>& root, std::string_view description, const Value& values) {
    if (!root || description.empty())
        return;
    const std::optional<Value> decoded = json::decode(description);
    if (!decoded || !decoded->isTable())
        return;
    // With {"title":{"text":"none"}} the element "title" loses its content. An id not found below
    // the root is skipped, and the others still apply.
    for (const auto& [id, attributes] : decoded->fields()) {
        const Ref<rml::Element> element = root->GetElementById(id);
        if (!element)
            continue;
        for (const auto& [attribute, value] : attributes.fields()) {
            const std::string text = value.text();
            if (text.empty())
                continue;
            applyDynamicAttribute(*element, attribute, text == "none" ? std::string() : text, values);
        }
    }
}

void updateThresholdedBarColor(const Ref<rml::Element>& bar, double percent, const std::vector<std::string>& colors,
                               const std::vector<double>& thresholds) {
    // Thresholds have to ascend, because the first one not exceeded decides. With 25, 50, 100 a
    // percent of 30 passes 25 and stops at 50, so colors[1] is used; exactly 25 takes colors[0].
    // Above the last threshold the bar keeps its colour.
    for (std::size_t index = 0; index < thresholds.size(); ++index) {
        if (percent > thresholds[index])
            continue;
        if (index >= colors.size())
            return log::error("Missing color in updateThresholdedBarColor");
        if (const Ref<rml::Element> fill = bar ? bar->GetElementById("progress_bar") : nullptr)
            fill->SetProperty("background", colors[index]);
        return;
    }
}

namespace GameUtils {

Ref<const rml::StyleSheet> CombineStyleSheet(Ref<const rml::StyleSheet> sheet, std::string_view block,
                                             StyleSheetCache* cache) {
    bool combined = false;
    // Order counts: each sheet is combined onto the result of those before it.
    for (const std::string& name : linkedSheets(block)) {
        if (cache && cache->contains(name))
            continue;
        if (const std::optional<std::string> text = readSheet(name)) {
            const Ref<const rml::StyleSheet> linked = rml::StyleSheet::FromText(*text, name);
            sheet = sheet ? sheet->CombineStyleSheet(*linked) : linked;
            combined = true;
        } else {
            log::info("ContentStream has no content %s", name);
        }
        // Entered whether or not the text was found, so a missing sheet is looked for and logged
        // once per cache.
        if (cache)
            cache->insert(name);
    }
    // Null tells the caller that the document's sheet can stay as it is.
    return combined ? sheet : nullptr;
}

void SetStyleAndInnerRMLWithCache(const Ref<rml::Element>& element, const Markup& block, StyleSheetCache* cache) {
    if (!element || block.empty())
        return;
    const double start = systemTime();
    const Ref<rml::Document> document = element->GetOwnerDocument();
    const Ref<const rml::StyleSheet> own = document ? document->GetStyleSheet() : nullptr;
    // With no sheet to combine into, the markup goes in alone and its links are not read here.
    if (!own) {
        element->SetInnerRML(block);
        return;
    }
    const double found = millisecondsSince(start);
    const double combining = systemTime();
    const Ref<const rml::StyleSheet> combined = CombineStyleSheet(own, block.str(), cache);
    const double combine = millisecondsSince(combining);
    const double setting = systemTime();
    // Set before the markup is inserted, so that the new elements find their rules in place.
    if (combined)
        document->SetStyleSheet(combined);
    const double set = millisecondsSince(setting);
    const double inserting = systemTime();
    element->SetInnerRML(block);
    log::info("GetStyleSheet=%sms CombineStyleSheet=%sms SetStyleSheet=%sms SetInnerRML=%sms", found, combine, set,
              millisecondsSince(inserting));
}

void long_popup_scrollable(const Ref<rml::Document>& document, std::string_view containerId, double space) {
    if (!document)
        return;
    const Ref<rml::Context> context = document->GetContext();
    const Ref<rml::Document> bottomDocument = context ? context->GetDocument(kBottomBarDocument) : nullptr;
    const Ref<rml::Element> bottomBar = bottomDocument ? bottomDocument->GetElementById(kBottomBar) : nullptr;
    // The lowest edge allowed: the top of the bottom bar, or the context's height if there is no
    // bar, less the space. The bar belongs to another document, hence the absolute positions.
    const double limit = (bottomBar ? bottomBar->GetAbsoluteTop() : (context ? context->GetDimensions().h : 0)) - space;
    if (document->GetAbsoluteTop() + document->GetClientHeight() <= limit)
        return;
    const Ref<rml::Element> container = document->GetElementById(containerId);
    if (!container)
        return;
    // With a limit of 880 and a container from 200 to 900 the overshoot is 20, so the height drops
    // from 700 to 680 and the lower edge meets the limit.
    const double overshoot = container->GetAbsoluteTop() + container->GetClientHeight() - limit;
    // Across it stays hidden; downwards it scrolls.
    container->SetProperty("overflow", "hidden");
    // Has to follow "overflow", which covers both directions and would undo this if it came later.
    container->SetProperty("overflow-y", "auto");
    container->SetProperty("height", numberToText(container->GetClientHeight() - overshoot) + "px");
}

void loadDocumentToCache(std::string_view name) {
    const UIContext context = SceneManager::GetInstance().getUIContext();
    if (!context->IsDocumentInCache(name))
        context->LoadDocumentToCache(name);
}

} // namespace GameUtils

} // namespace veldrane
