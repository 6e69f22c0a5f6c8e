/*
 * Defines the logging category used for warnings of the parameter export.
 */
#include "ParamExportLog.h"

Q_LOGGING_CATEGORY(lcParamExport, "looks.paramexport")
