/*
 * Defines lcRunner; messages below warning level stay off unless logging rules enable them.
 */
#include "runner/runner_logging.h"

namespace verso {
Q_LOGGING_CATEGORY(lcRunner, "verso.runner", QtWarningMsg)
} // namespace verso
