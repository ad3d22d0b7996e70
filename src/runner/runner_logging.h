#pragma once
// The runner's log category, "verso.runner". Warnings and above are on by default;
// QT_LOGGING_RULES="verso.runner.info=true" adds when the window is shown and retitled.
#include <QLoggingCategory>

namespace verso {
Q_DECLARE_LOGGING_CATEGORY(lcRunner)
} // namespace verso
