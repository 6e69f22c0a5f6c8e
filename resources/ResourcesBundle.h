#pragma once
// Registration of the built-in bundle "resources"; both return 1.
int qInitResources_resources();
int qCleanupResources_resources();
