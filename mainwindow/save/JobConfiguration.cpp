#include "JobConfiguration.h"
