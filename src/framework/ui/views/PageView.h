#pragma once

#include "framework/ui/views/ViewModel.h"

namespace veldrane {

class SceneBase;

/// Opens views: brings a document up and binds a view's models to it.
///
/// The document is "v_" + view name + ".rml" unless `rmlFile` names another. When it does not load, or popups are not
/// allowed, the model comes back unbound.
class PageView {
public:
    using CloseFunction = std::function<void()>;
    using InitFunction = std::function<void(ViewModel&)>;

    /// An iframe, given as the element or as the model that is bound to it.
    struct Frame {
        Frame(Ref<rml::Element> iframe) : element(std::move(iframe)) {}
        Frame(const ViewModel& model) : element(model.getImpl()) {}

        Ref<rml::Element> element;
    };

    /// Posted for plain documents only, with the file as "name".
    static constexpr std::string_view kLoadingNotification = "pageview.loading";
    static constexpr std::string_view kClosingNotification = "pageview.closing";

    explicit PageView(std::string_view viewName) : _viewName(viewName) {}

    PageView& setRmlFile(std::string_view rmlFile);
    PageView& setPushRoot(bool pushRoot);
    PageView& setTitle(Value title);
    std::string getRmlFile() const { return GetRmlFilename(_viewName, _rmlFile); }
    const Value& getTitle() const { return _title; }

    /// A plain document. `close` runs the close function, or else the scene's back action, or else closes it.
    Ref<ViewModel> load(Value params = {}, CloseFunction closeFunction = {}, const Ref<SceneBase>& scene = {}) const;
    /// A page on the scene's stack, by default that of the navigation scene.
    Ref<ViewModel> push(Value params = {}, const Ref<SceneBase>& scene = {}) const;
    /// `init` runs before the bind. An empty view name empties the frame and gives no model.
    Ref<ViewModel> loadIframe(const Frame& iframe, Value params = {}, CloseFunction closeFunction = {},
                              const InitFunction& init = {}) const;

    static Ref<ViewModel> Load(std::string_view viewName, Value params = {}, std::string_view rmlFile = {},
                               CloseFunction closeFunction = {}, const Ref<SceneBase>& scene = {});
    static Ref<ViewModel> LoadOnActiveScene(std::string_view viewName, Value params = {}, std::string_view rmlFile = {},
                                            CloseFunction closeFunction = {});
    static Ref<ViewModel> Push(Value title, std::string_view viewName, Value params = {}, std::string_view rmlFile = {},
                               const Ref<SceneBase>& scene = {});
    static Ref<ViewModel> PushOnActiveScene(Value title, std::string_view viewName, Value params = {},
                                            std::string_view rmlFile = {});
    static Ref<ViewModel> LoadIframe(std::string_view viewName, const Frame& iframe, Value params = {},
                                     std::string_view rmlFile = {}, CloseFunction closeFunction = {},
                                     const InitFunction& init = {});
    /// Binds without the events of a page. The caller keeps the model, and empties the frame by unbinding it.
    static Ref<ViewModel> LoadSimpleIframe(std::string_view viewName, const Frame& iframe, Value params = {},
                                           std::string_view rmlFile = {});

    static Ref<ViewModel> LoadPopup(std::string_view viewName, Value params = {}, std::string_view rmlFile = {},
                                    rml::FocusStyle focusStyle = rml::FocusStyle::Focused, bool fixedZIndex = false);
    static Ref<ViewModel> LoadModal(std::string_view viewName, Value params = {}, std::string_view rmlFile = {},
                                    bool fixedZIndex = false);
    static Ref<ViewModel> LoadPopupWithModel(std::string_view rmlFile, const Ref<ViewModel>& model, Value params = {},
                                             rml::FocusStyle focusStyle = rml::FocusStyle::Focused,
                                             bool fixedZIndex = false);
    /// The model of an open popup; empty when there is none.
    static Ref<ViewModel> GetPopup(std::string_view viewName, std::string_view rmlFile = {});

    /// Both take text keys.
    static Ref<ViewModel> PopupNotice(const Value& content, const Value& title = {});
    static Ref<ViewModel> PopupError(const Value& content, const Value& title = {});
    static Ref<ViewModel> PlayModalVideo(std::string_view url, std::function<void(bool skipped)> closeCallback = {},
                                         std::function<void()> startedCallback = {});

    /// For an element that is loaded already. Its document keeps the model until it unloads.
    static Ref<ViewModel> BindView(const Ref<rml::Element>& element, std::string_view viewName,
                                   CloseFunction closeFunction = {});
    static Ref<ViewModel> Bind(const Ref<rml::Element>& element, const Ref<ViewModel>& model,
                               CloseFunction closeFunction = {}, const rml::ElementMap& elements = {});

    static std::string GetRmlFilename(std::string_view viewName, std::string_view rmlFile = {});
    /// Lists the model's element ids under "id_search", in the caller's own table, for the document to find as it
    /// loads.
    static Value AddIDSearchParams(Value params, const ViewModel& model);

private:
    std::string _viewName;
    std::string _rmlFile;
    Value _title;
    bool _pushRoot = false;
};

} // namespace veldrane
