#pragma once

// Makes the app services' components known to prefabs: NotificationController,
// ExceptionLogger, DeveloperOptions, and the interface shell's components they use.
void RegisterAppServiceComponents();
