#pragma once
// Process-wide set-up shared by the runner, verso-cli and tests: the application's
// names (they decide the data folders) and the media backend.

namespace verso {

// Call before creating the Q*Application.
void initProcessEnvironment();
// Call after creating it.
void initApplicationIdentity();

} // namespace verso
