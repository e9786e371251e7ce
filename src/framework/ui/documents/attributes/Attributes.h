#pragma once

/// Each of these adds its attributes to the binding's handlers.
namespace veldrane {

/// "qd-bind", "qd-prop", "qd-click", "qd-longpress", "qd-custom-bind" and "qd-custom-unbind".
namespace BindBuiltIns {
void Register();
}

/// "qd-repeat".
namespace BindRepeat {
void Register();
}

/// "qd-repeat" on a `tableview`.
namespace BindTableView {
void Register();
}

/// The `component` tag.
namespace BindComponent {
void Register();
}

/// "qd-model", with "qd-format" and "qd-edit".
namespace BindInput {
void Register();
}

/// "qd-busy".
namespace BindBusy {
void Register();
}

/// "qd-visible".
namespace BindVisible {
void Register();
}

/// "qd-show".
namespace BindShow {
void Register();
}

/// "qd-bind-if".
namespace BindIf {
void Register();
}

/// "qd-inner-rml".
namespace BindInnerRml {
void Register();
}

} // namespace veldrane
