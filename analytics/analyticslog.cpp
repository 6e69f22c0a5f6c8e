/*
 * Defines the log category that receives the warnings of the analytics code.
 */
#include "analyticslog.h"

Q_LOGGING_CATEGORY(lcAnalytics, "analytics")
