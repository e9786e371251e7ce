#pragma once

#include "base/Runtime.h"

namespace veldrane {

/// A deployment may install its own, before anything is bound.
class RMLBindingConfig : public Singleton<RMLBindingConfig> {
public:
    virtual ~RMLBindingConfig() = default;

    /// Registers the attributes beyond the built-in ones. Runs once.
    virtual void InitExtensions();
    /// Whether a document's first bind runs as a task. The tutorial needs the elements at once.
    virtual bool ShouldAsyncLoad() const;
};

} // namespace veldrane
