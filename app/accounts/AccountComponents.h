#pragma once

namespace Project::EditProfile {

// The account forms and the input filter, for prefabs.
void RegisterAccountComponents();

}  // namespace Project::EditProfile
