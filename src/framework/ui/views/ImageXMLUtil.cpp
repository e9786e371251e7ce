/*
 * Shows a picture through one of three child elements of a template: a plain image, a composite
 * sprite or a surface for a prefab scene. SetImage first hides all three, then passes the chosen
 * one to a helper that takes the hide class off again, so a template can be filled repeatedly
 * without two of them showing at once. Only the prefab path returns something that the caller has
 * to release.
 */
#include "framework/ui/views/ImageXMLUtil.h"

#include "base/Log.h"
#include "platform/rml/Element.h"

namespace veldrane::ImageXMLUtil {
namespace {

constexpr std::string_view kPrefabExtension = "qdpf";

Rendering showPrefab(const Ref<rml::Element>& surface, const PrefabRTTOptions& renderInfo) {
    surface->RemoveClass(rml::Element::kHideClass);
    if (!renderInfo.mesh.ends_with(kPrefabExtension)) {
        log::error("rtt_info needs to provide mesh with a qdpf file instead of %s", renderInfo.mesh);
        return {};
    }
    const Ref<PrefabRTTScene> scene = PrefabRTTScene::createInstance(surface, renderInfo);
    // The release function captures the scene's name rather than a reference, so it does not
    // itself keep the scene alive.
    return {[name = scene->getName()] { PrefabRTTScene::removeInstance(name); }, scene};
}

void showComposite(rml::Element& image, std::string_view name, const Options::Override& layout) {
    image.RemoveClass(rml::Element::kHideClass);
    image.SetAttribute("src", name);
    for (const auto& [attribute, value] :
         {std::pair("csprite-width", layout.csprite_width), std::pair("csprite-height", layout.csprite_height),
          std::pair("csprite-y", layout.csprite_y)}) {
        // Tests for presence, so a 0 is still written, while an unset value leaves the attribute
        // as it was.
        if (value)
            image.SetAttribute(attribute, value);
    }
}

void showPlain(rml::Element& image, std::string_view name, const Value& attributes) {
    image.RemoveClass(rml::Element::kHideClass);
    for (const auto& [attribute, value] : attributes.fields())
        image.SetAttribute(attribute, value);
    // Set last, so the image name wins over a "src" among the attributes.
    image.SetAttribute("src", name);
}

} // namespace

Rendering SetImage(const Ref<rml::Element>& imageTemplate, std::string_view imageName, const Options& options,
                   const PrefabRTTOptions& renderInfo) {
    if (!imageTemplate) {
        log::info("Fail to set image, document elem is nil");
        return {};
    }
    const Ref<rml::Element> plain = imageTemplate->GetElementById("image_png");
    const Ref<rml::Element> composite = imageTemplate->GetElementById("image_composite");
    const Ref<rml::Element> surface = imageTemplate->GetElementById("image_rtt");
    if (!plain || !composite || !surface) {
        log::info("Fail to set image: can't find elements from c_image_xml");
        return {};
    }
    for (const Ref<rml::Element>& image : {plain, composite, surface})
        image->AddClass(rml::Element::kHideClass);

    if (!renderInfo.mesh.empty())
        return showPrefab(surface, renderInfo);
    // The search starts at the second character: "ui/icon.xml" matches at 8, and an empty name
    // does not match and falls through to show nothing.
    if (!options.skip_elem_comp && imageName.find("xml", 1) != std::string_view::npos)
        showComposite(*composite, imageName, options.override);
    else if (!imageName.empty())
        showPlain(*plain, imageName, options.attributes);
    return {};
}

// Cuts at the last dot and adds the extension: "tree.obj" and "tree" both become "tree.qdpf". A
// name without a dot that already ends in the extension's letters is returned unchanged.
std::string AddPrefabExtension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos && fileName.ends_with(kPrefabExtension))
        return std::string(fileName);
    return std::string(fileName.substr(0, dot)).append(".").append(kPrefabExtension);
}

} // namespace veldrane::ImageXMLUtil
