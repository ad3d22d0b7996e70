#pragma once
// Roles screen readers cannot infer from a plain widget. A panel class that declares
//     Q_CLASSINFO("accessibleRole", "dialog")
// is announced as a dialog (the settings card and the language sheet are layers inside
// the window, not windows of their own). Install before the first such panel is made;
// installing again does nothing. GUI thread only.

namespace verso {

void installAccessibleRoles();

} // namespace verso
