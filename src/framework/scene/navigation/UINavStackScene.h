#pragma once

#include "framework/scene/SceneBase.h"
#include "framework/scene/navigation/UINavSearch.h"

namespace veldrane {

class ViewModel;

/// How one stacked document was pushed.
struct NavStackRecord {
    std::optional<std::string> last_scene;
    std::string document_name;
    Value params;
};

/// From the bottom to the top.
using NavStackState = std::vector<NavStackRecord>;

/// A scene with a stack of full-screen documents, of which the top one is shown.
///
/// It calls these functions of a document's scope where they exist: `onShow` (with the parameters at the push only),
/// `onHide`, `onShowCompleted`, `getTabName`, `getTopTitle` and `scrollToElement`. Any of them may push or pop.
class UINavStackScene : public SceneBase {
public:
    /// Carries the bar's title as "title".
    static constexpr std::string_view kSceneUpdatedDocument = "navscene_updated_doc";
    /// These three carry the document's name as "title".
    static constexpr std::string_view kSceneDidPushDocument = "navscene_did_push_doc";
    static constexpr std::string_view kSceneDidPopToDocument = "navscene_did_pop_to_doc";
    static constexpr std::string_view kSceneDidPopDocument = "navscene_did_pop_doc";
    static constexpr std::string_view kSceneDidBegin = "navscene_did_scene_start";
    /// Posted with "name" when a pushed document unloads, whichever way it went.
    static constexpr std::string_view kDocumentUnloaded = "doc.pop";
    static constexpr std::string_view kDefaultBackIcon = "back_btn_nav.png";

    /// The view model of the active scene's top document.
    static Ref<ViewModel> GetCurrentView();
    static std::string GetCurrentBackIcon();
    /// These two tell the document; they neither show nor hide it.
    static void OnShow(const Ref<rml::Document>& document, const Value& params = {});
    static void OnHide(const Ref<rml::Document>& document);

    void onUnload() override;
    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;
    bool onBackPressed() override;
    bool isIdling() const override { return _state.empty(); }

    // Changing the stack

    /// A push from another scene activates this one and discards what an earlier visit left. Empty when the document
    /// does not load.
    Ref<rml::Document> pushDocument(std::string_view name, Value params = {});
    Ref<rml::Document> pushRootDocument(std::string_view name, Value params = {});
    void popDocument();
    /// These three stop at the bottom document, and close those that they pass without `onHide` or a pop notification.
    void popToRootDocument();
    void popToDocument(std::string_view name);
    /// Pops the named document too.
    void popPastDocument(std::string_view name);
    /// For a top document that was closed directly.
    void popDocumentReferenceOnly();
    /// Leaves the stack's lists alone.
    void closeDocument(const Ref<rml::Document>& document);
    void closeAllDocuments();
    void cleanupScene() { closeAllDocuments(); }

    NavStackState getNavStackState() const { return _state; }
    /// Pushes the saved documents again. False, with nothing changed, when there are none.
    bool replayNavStackState(NavStackState saved);

    // Reading the stack

    Ref<rml::Document> topDocument() const { return _stack.empty() ? nullptr : _stack.back(); }
    Ref<rml::Document> bottomDocument() const { return _stack.empty() ? nullptr : _stack.front(); }
    int getStackSize() const { return static_cast<int>(_stack.size()); }
    /// From the bottom to the top.
    const std::vector<Ref<rml::Document>>& getNavStack() const { return _stack; }
    std::optional<std::string> getCurrentDocumentName() const;
    bool isDocumentInStack(std::string_view name) const { return bool(getDocumentInStack(name)); }
    /// The lowest of that name.
    Ref<rml::Document> getDocumentInStack(std::string_view name) const;
    /// Searches from the top down.
    std::optional<UINavSearch> findElementInStack(const std::vector<std::string>& idPath) const;
    /// Asks every document to scroll that element into view.
    void prepareStackWithId(std::string_view id);
    void printAllDocNamesInStack() const;

    // The top bar and the layout below it

    /// Replaces the bar by a view's document.
    Ref<ViewModel> loadMVCTopBar(std::string_view viewName);
    void removeTopBar();
    void showTopBar();
    void hideTopBar();
    const Ref<rml::Document>& getNavBar() const { return _topNavBar; }
    const Ref<ViewModel>& getNavBarView() const { return _topNavBarView; }
    Ref<rml::Element> getElementFromNavBar(std::string_view id) const;
    /// In pixels.
    virtual double getTopBarHeight() const;

    /// Call it again when a page's title or bar has changed. `config` is a table of the functions that describe the
    /// bar, and by default the document's scope.
    void updateNavScene(const Ref<rml::Document>& document, const Value& config = {});
    /// Places any document between the two bars.
    void updateDocumentDimension(const Ref<rml::Document>& document, double heightFactor = 1);

    std::string getIcon() const { return _icon.value_or(std::string(kDefaultBackIcon)); }
    void setIcon(std::string image) { _icon = std::move(image); }

    /// Whether a pop ends the running gesture.
    bool cancelCursorsOnClose = true;

protected:
    explicit UINavStackScene(std::string name) : SceneBase(std::move(name)) {}

    virtual void onPushDocumentToStack(const std::string& name);
    /// After the document's `onHide`, before it closes.
    virtual void onPopDocumentFromStack(const NavStackRecord& record);
    virtual void onDocumentStackEmpty() {}
    virtual void updateTopBar(const Ref<rml::Document>& document, const Value& config, const Value& title);

    Ref<rml::Document> _topNavBar;
    /// What the last layout used, for when the bar cannot tell.
    double _topBarClientHeight = 0;

private:
    struct Entry {
        Ref<rml::Document> document;
        NavStackRecord record;
    };

    void takeOverScreen();
    /// A page's entry into the diagnostics' memory record, and its leaving.
    void trackPush(std::string_view document);
    void trackPop();
    void append(const Ref<rml::Document>& document, const std::string& name, const Value& params);
    void present(const Ref<rml::Document>& document, const std::string& name, const Value& params);
    Entry take(std::size_t index);
    bool holds(const Ref<rml::Document>& document) const;
    /// Returns the document that it hid.
    Ref<rml::Document> coverTop();
    /// False when there is no document, or its `onShow` has changed the top.
    bool revealTop();
    void returnToTop();
    /// Returns whether it closed any. Without a name it goes down to the bottom document.
    bool closeDownTo(const std::optional<std::string>& name);
    /// A page that closed itself leaves the stack as if it had been popped, so its place does not stay blank. An
    /// emptied stack is left to the scene's own update, as the navigation scene closes itself then.
    void dropClosedDocuments();

    /// The two lists run in step.
    std::vector<Ref<rml::Document>> _stack;
    NavStackState _state;
    Ref<ViewModel> _topNavBarView;
    std::optional<std::string> _lastDocumentUrl;
    std::optional<std::string> _icon;
    /// Whether closing a document tells the diagnostics, which forget a scene's pages when it leaves the screen.
    bool _tracksClosing = true;
    /// How many of the stack's pages the diagnostics' memory record holds.
    std::size_t _trackedPages = 0;
};

} // namespace veldrane
