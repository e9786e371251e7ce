#include "base/Runtime.h"
#include "framework/data/Watcher.h"
#include "framework/ui/documents/binding/Pattern.h"
#include "framework/ui/documents/binding/RMLBinding.h"

#include <cstdint>

using namespace veldrane;

/// No text may crash, throw or leak, whichever way it is read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Runtime runtime;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Value table{{"a", 1}}, list = Value::list({"x", 2});
    const auto watcher = make<Watcher>(list);
    const auto scope = make<Scope>(Value{{"n", 3},
                                         {"s", "text"},
                                         {"t", table},
                                         {"l", list},
                                         {"w", watcher},
                                         {"f", Value::function([](Arguments arguments) { return arguments[1]; })}});

    if (const Ref<BindingExpression> expression = BindingExpression::Parse(text)) {
        expression->evaluate(*scope);
        expression->pathSteps(*scope);
        expression->assign(*scope, 1);
    }
    Pattern(std::string(text)).fill(*scope);
    RMLBinding::UnpackRepeatStr(text);
    // One statement only: several could tie tables into a ring that nothing here can reach to untie.
    if (const Ref<BindingActions> actions = BindingActions::Parse(text); actions && text.find(';') == text.npos)
        actions->run(*scope);

    table.table()->clear();
    list.table()->clear();
    watcher->clear();
    return 0;
}
