#pragma once
// The log category of the usage analytics.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAnalytics)
