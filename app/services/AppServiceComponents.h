#pragma once

// Makes the app services' components known to prefabs: NotificationController,
// ExceptionLogger, DeveloperOptions, and the messages they show.
void RegisterAppServiceComponents();
