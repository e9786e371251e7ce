#pragma once

#include "base/Value.h"

namespace veldrane {

class View;
class ViewModel;

/// One declared tag. It has no state, and serves every model that is made from its definition.
class BinderInterface : public Object {
public:
    virtual void createBinding(ViewModel& model) const = 0;
    /// For log lines: "MVC.TEXT".
    virtual std::string toString() const = 0;
};

/// Ids and tags. A list that begins with an id declares that element; the rest of it, like every other list, holds
/// tags and further lists.
///
///     {
///         MVC::VISIBLE,
///         {"title", MVC::TEXT},
///         {"buy_button", MVC::STATE("disabled"), {"price", MVC::TEXT}},
///         {"close_button"},
///     }
class ViewDeclaration {
public:
    enum class Kind { List, Id, Binder };

    ViewDeclaration() = default;
    ViewDeclaration(std::initializer_list<ViewDeclaration> entries) : _entries(entries) {}
    explicit ViewDeclaration(std::vector<ViewDeclaration> entries) : _entries(std::move(entries)) {}
    ViewDeclaration(const char* id) : _kind(Kind::Id), _id(id) {}
    ViewDeclaration(std::string id) : _kind(Kind::Id), _id(std::move(id)) {}
    template <std::derived_from<BinderInterface> T>
    ViewDeclaration(const Ref<T>& binder) : _kind(Kind::Binder), _binder(binder) {}
    /// Lets a tag without arguments be written without parentheses.
    ViewDeclaration(ViewDeclaration (*tag)()) : ViewDeclaration(tag()) {}

    Kind kind() const { return _kind; }
    const std::string& id() const { return _id; }
    const Ref<const BinderInterface>& binder() const { return _binder; }
    const std::vector<ViewDeclaration>& entries() const { return _entries; }
    bool declaresElement() const { return !_entries.empty() && _entries.front()._kind == Kind::Id; }

    /// For log lines: "{title, MVC.TEXT}".
    std::string toString() const;

private:
    Kind _kind = Kind::List;
    std::string _id;
    Ref<const BinderInterface> _binder;
    std::vector<ViewDeclaration> _entries;
};

/// A view's declaration, and the behaviour that goes with it.
class ViewDefinition final : public Object {
public:
    /// Gives a model its `View`, unless it has that one already.
    using AttachView = void (*)(ViewModel&);

    explicit ViewDefinition(ViewDeclaration binders, AttachView attach = nullptr)
        : _binders(std::move(binders)), _attach(attach) {}

    static bool IsViewDefinition(const Value& value) { return bool(value.as<ViewDefinition>()); }

    const ViewDeclaration& getBinders() const { return _binders; }
    /// The base model if there is one, else a new model.
    Ref<ViewModel> createViewModel(Ref<ViewModel> base = {}) const;
    void attachView(ViewModel& model) const;

private:
    ViewDeclaration _binders;
    AttachView _attach;
};

} // namespace veldrane
