// The notebook's profile texts: per person id, the names of its text files
// in the script folder (only the first is read). Unused rows are null.
#pragma once

constexpr int kProfileRowCount = 40;
constexpr int kProfileNameColumns = 5;

extern const char* const g_profileTextNames[kProfileRowCount][kProfileNameColumns];
