#pragma once
#include <filesystem>
#include <string>

namespace Kavlo::Helpers {

// The persistent data folder that holds the session file.
std::filesystem::path sessionFolder();

// A warning about the session file for the log.
void sessionLog(const std::string& message);

}  // namespace Kavlo::Helpers
