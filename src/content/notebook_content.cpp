#include "content/notebook_content.h"

// The demo cast: person 1 is Mina, person 2 Reiji.
const char* const g_profileTextNames[kProfileRowCount][kProfileNameColumns] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"prof01.txt", nullptr, nullptr, nullptr, nullptr},
    {"prof02.txt", nullptr, nullptr, nullptr, nullptr},
};
