#include "PanelTestSupport.h"
