#pragma once

#include "base/Runtime.h"
#include "framework/data/Fields.h"
#include "framework/data/StaticClass.h"

namespace veldrane {

/// What a definition says when it is named as a requirement.
struct RequirementAnswer {
    bool met = false;
    /// What the player has.
    double value = 0;
    double requirement = 0;
};

struct ResolvedRequirement {
    std::string uid;
    bool met = false;
    double value = 0;
    double requirement_value = 0;
};

/// One row of a sheet. Records are handed out const and keep their address for the life of the Runtime, even when the
/// sheet is refreshed or a gate hides them. Typed classes derive from StaticRecord; see docs/records.md.
class StaticData : public Object, public Fields {
public:
    /// Declares a class of plain records. Declaring a name again changes nothing.
    static StaticClass& Subclass(std::string_view className);
    /// The class of that name, or null.
    static StaticClass* FindClass(std::string_view className);

    /// The record of any class with that uid, or null.
    static const StaticData* FetchByUID(std::string_view uid);
    static StaticClass* FetchClassByUid(std::string_view uid);
    /// Empty when no class holds the uid.
    static std::string_view GetClassnameByUid(std::string_view uid);

    /// Whether each definition named says that its amount is met. An unknown uid is not.
    static bool RequireAll(const CountMap& requirements);
    static std::vector<ResolvedRequirement> RequireAllAndResolve(const CountMap& requirements);

    /// Judges the gates of all rows again.
    static void CheckDisabledObjects();

    int id() const { return _id; }
    const std::string& uid() const { return _uid; }
    const std::string& classname() const { return _class->name(); }
    StaticClass& staticClass() const { return *_class; }
    /// This record as a `T`, or null.
    template <class T> const T* as() const { return dynamic_cast<const T*>(this); }

    /// The text key of the display name.
    virtual std::string getName() const { return text("name"_k); }
    virtual std::string getImage() const { return text("image"_k); }
    /// The text key of the name in sales and contents.
    std::string getCustomSalesName() const { return nonEmptyText("custom_sales_name"_k).value_or(getName()); }
    std::string getOverrideBg() const { return text("override_bg"_k); }
    /// Overridden by the kinds that can be required. Others are never met.
    virtual RequirementAnswer meetsRequirement(double requirement) const { return {.requirement = requirement}; }

    /// The entry of a level, counted from 1; one that does not exist() outside the list.
    Fields levelData(int level) const;
    int levelCount() const;
    /// The entries as the sheet stores them: one for each run of equal levels, with the run's last `level`.
    std::vector<Fields> LD_RawIPairs() const;
    std::vector<Fields> LD_ReverseRawIPairs() const;

    /// The row's fields and `classname`.
    Value getField(Key key) const override;

protected:
    /// Runs when the row has been set, at the first load and at each refresh. All other sheets can be read by then.
    virtual void _update() {}
    /// False for a class whose `levels` is a plain list, in which `level` is not the entry's own number.
    virtual bool numbersItsLevels() const { return true; }

private:
    friend class StaticClass;

    /// There is no row yet at this point: override _update().
    void init() final {}

    Ref<StaticClass> _class;
    std::string _uid;
    int _id = 0;
    bool _visible = true;
    Value _storedLevels;
};

/// The base of a typed sheet class: `class Unit final : public StaticRecord<Unit>`.
///
/// A class that keeps caches declares a public `static void Load()`, which runs whenever its records have changed.
template <class Self, class Base = StaticData> class StaticRecord : public Base {
public:
    /// Makes this the type of the rows of the sheet that has its name, or the name given.
    static StaticClass& Subclass(std::string_view className = {}) {
        const StaticClass::Behaviour behaviour{
            .type = &typeid(Self), .create = []() -> Ref<StaticData> { return make<Self>(); }, .load = &Self::Load};
        return StaticClass::Implement(className, behaviour, Runtime::get<Bound>().sheet);
    }
    /// Throws ScriptError before Subclass().
    static StaticClass& Class() {
        const Bound* bound = Runtime::find<Bound>();
        return bound && bound->sheet ? *bound->sheet : StaticClass::ThrowUnregistered(typeid(Self));
    }

    static const Self* Get(int id) { return static_cast<const Self*>(Class().Get(id)); }
    /// By uid, or by id given as text.
    static const Self* Get(std::string_view key) { return static_cast<const Self*>(Class().Get(key)); }
    static const Self* GetByUID(std::string_view uid) { return static_cast<const Self*>(Class().GetByUID(uid)); }
    /// In sheet order.
    static std::vector<const Self*> GetAll() {
        std::vector<const Self*> all;
        for (const StaticData* record : Class().records())
            all.push_back(static_cast<const Self*>(record));
        return all;
    }

    static Connection AddActivateListener(std::function<void()> listener) {
        return Class().AddActivateListener(std::move(listener));
    }

    static void Load() {}

private:
    struct Bound {
        Ref<StaticClass> sheet;
    };
};

} // namespace veldrane
