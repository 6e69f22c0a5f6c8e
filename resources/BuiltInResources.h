#pragma once
// The built-in resource bundle "resources" that both deliverables read:
// the application style sheet ":/Style/lumvane.css". It is registered when
// the binary holding it is loaded; these register it again (no effect when
// it is already registered) and unregister it. Both return 1.
// Outside any namespace: rcc defines them so.

int qInitResources_resources();
int qCleanupResources_resources();
