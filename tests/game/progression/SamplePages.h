/*
 * Provides a small but complete node page for the tests, with its layout record, content loader,
 * label and scene controller. The controller looks up a layout by uid, and for each node it builds
 * a group that shows either an HTML-like label or a sprite composite borrowed from a shared pool.
 * Presses and unlock effects are recorded in public fields for the tests to read. Page callbacks
 * go to the sample view model, so the controller has to be created through GetInstance with such a
 * model.
 */
#pragma once

#include "ProgressionFixture.h"
#include "framework/render/documents/MixedRenderer.h"
#include "framework/render/sprites/SpriteRenderable.h"
#include "game/progression/model/NodeProgressionContentLoader.h"
#include "game/progression/nodepage/AnchoredNodeTopic.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"

namespace veldrane::progression_test {

/// A row of the sheet "SampleNodePage": one sample layout.
class SamplePageRecord final : public StaticRecord<SamplePageRecord, NodePageRecord> {};

/// The sample layouts are rows of the sheet "SampleNodePage", and their nodes rows of "SampleSkill".
class SampleNodeLoader final : public NodeProgressionContentLoader {
public:
    // The same name as the default scene id in GetInstance, under which the tests find the active
    // scene and the live page.
    SampleNodeLoader() { filename = "SampleNodes"; }

    std::string _getCompositeReference() const override { return "research_topic_template.xml"; }
    const NodePageRecord* _getNodeProgressionPage(std::string_view uid) const override {
        return SamplePageRecord::GetByUID(uid);
    }
};

/// A label that shows its node's image, level and title, then what every tree shares.
class SampleTopic final : public AnchoredNodeTopic {
public:
    using AnchoredNodeTopic::AnchoredNodeTopic;

    // Fills in the sample's own fields if there is a view model, and skips any element that the
    // template lacks. The shared formatting runs last and in either case, so a label without a
    // model still gets its lock chain hidden.
    void formatTemplate(rml::Element& elem) override {
        if (view_model) {
            if (const Ref<rml::Element> image = elem.GetElementById("research_topic_image"))
                image->SetAttribute("src", view_model->getImage().value_or(""));
            if (const Ref<rml::Element> progress = elem.GetElementById("progress"))
                progress->SetInnerText(std::to_string(view_model->getLevel()) + "/" +
                                       std::to_string(view_model->getMaxLevel()));
            if (const Ref<rml::Element> title = elem.GetElementById("research_full_topic"))
                title->SetInnerText(view_model->getTitle());
        }
        AnchoredNodeTopic::formatTemplate(elem);
    }
};

/// A page whose nodes are labels over the scene, or sprites borrowed from a pool.
class SampleNodePage final : public NodeProgressionSceneController {
public:
    using NodeProgressionSceneController::_getOcclusionMethod;
    using NodeProgressionSceneController::NodeProgressionSceneController;

    // Returns the live page for the scene if it is of this type and accepts the view model.
    // Otherwise it makes a new page and overwrites the table entry, so callers may get a different
    // object from the one they had.
    static Ref<SampleNodePage> GetInstance(const Ref<SamplePage>& model, const std::string& scene_id = "SampleNodes") {
        if (const auto live = Instances().find(scene_id); live != Instances().end()) {
            // The type is tested first, so updatePageViewModel is not called on a failed cast.
            if (const auto page = live->second.as<SampleNodePage>(); page && page->updatePageViewModel(model))
                return page;
        }
        const Ref<SampleNodePage> page = make<SampleNodePage>(scene_id);
        Instances()[scene_id] = page;
        page->updatePageViewModel(model);
        return page;
    }

    // An unchecked cast, valid because GetInstance takes nothing but a SamplePage. It dereferences
    // the pointer, so the page must still have its view model.
    SamplePage& sample() const { return static_cast<SamplePage&>(*page_view_model); }

    // Read while the groups are built, so it has to be set before the page opens.
    bool pooled = false;
    /// Another overlay document, such as one with a notch.
    std::string overlay;
    std::vector<std::string> pressed;
    Ref<NodeTopicCompositePool> topic_pool;
    int unlockEffects = 0;

protected:
    // A uid without a static record gives no category. This is the case of a page that does not
    // exist, which the tests expect to be rejected.
    std::optional<NodePageCategory> _buildNodeCategory(const std::string& page_uid) override {
        if (!StaticData::FetchByUID(page_uid))
            return std::nullopt;
        return NodePageCategory{.page_ref = page_uid, .display_name = "sample_tree_title"};
    }
    Ref<NodeProgressionContentLoader> _buildContentLoader() override { return make<SampleNodeLoader>(); }
    void _buildNodeGroup(const NodeTopic& topic) override {
        // The uid is copied into the callback, which runs long after the topic reference passed in
        // here has gone.
        const auto press = [this, uid = topic.uid] { pressed.push_back(uid); };
        if (pooled) {
            // The pool is made when the first pooled node is built and then shared by the rest, so
            // a page of labels never has one.
            if (!topic_pool)
                topic_pool = PooledNodeTopicComposite::MakePool();
            const auto group = make<NodeGroup>(NodeGroupProps{.uid = topic.uid,
                                                              .view_model_facade = page_view_model,
                                                              .world_top = topic.world_top,
                                                              .world_left = topic.world_left,
                                                              .topic_factory = topic_pool,
                                                              .renderer = renderer,
                                                              .automation_id = topic.uid});
            group->setupOnCursorPress(press);
            node_groups[topic.uid] = group;
            // Pooled groups are drawn as sprites in the scene, so they join sprite_nodes. They get
            // the renderer and a pool where a label group gets a finished topic.
            sprite_nodes.push_back(group);
            return;
        }
        const auto label = make<SampleTopic>(
            AnchoredProps{.world_top = topic.world_top, .world_left = topic.world_left}, topic.uid, page_view_model);
        const auto group = make<NodeGroup>(NodeGroupProps{.uid = topic.uid,
                                                          .view_model_facade = page_view_model,
                                                          .world_top = topic.world_top,
                                                          .world_left = topic.world_left,
                                                          .topic = label});
        group->setupOnCursorPress(press);
        node_groups[topic.uid] = group;
        // Label groups are kept by uid among the anchored elements and stay out of sprite_nodes,
        // which then holds the dots and links.
        anchored_rml_renderables[topic.uid] = group;
    }
    bool _showUnlockEffect() override { return true; }
    Ref<DocumentRenderable> createOverlayDocument() override {
        // An empty name means the standard overlay, so a test must set its own before opening the
        // page.
        if (overlay.empty())
            return NodeProgressionSceneController::createOverlayDocument();
        return make<DocumentRenderable>(DocumentProps{.ref = overlay});
    }
    void _registerPageViewModelCallbacks(const PageUpdateCallback& callback) override {
        sample().pageCallbacks.insert(callback);
    }
    void _unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) override {
        // The view model may already be gone when the page unregisters, and sample() would then
        // dereference null.
        if (page_view_model)
            sample().pageCallbacks.erase(callback);
    }
    void _prepareAnchoredDocument() override {}
    PageUpdateCallback _getUnlockEffectMethod() override {
        return makePageUpdateCallback([this] { ++unlockEffects; });
    }
    void _cleanup() override {
        NodeProgressionSceneController::_cleanup();
        // The base cleanup runs while the pool still exists. The exchange empties the field before
        // the pool is cleaned, so a second cleanup finds nothing to do.
        if (const Ref<NodeTopicCompositePool> pool = std::exchange(topic_pool, nullptr))
            pool->cleanup();
    }
};

} // namespace veldrane::progression_test
