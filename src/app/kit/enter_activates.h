#pragma once
// Enter and Return press the focused button, as Space does: every button of the reader
// (icon buttons, chips, segments, swatches, rows) works from the keyboard the same way,
// inside dialogs and out. Installed once per application; calling it again does nothing.
// GUI thread only.

namespace verso {

void installEnterActivatesButtons();

} // namespace verso
