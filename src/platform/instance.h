// One running instance per game directory: a lock file held for the life of
// the window, and a socket on which a second start asks the first to come to
// the front.
//
// Both live in the user's runtime directory ($XDG_RUNTIME_DIR, else a 0700
// directory of the user's own under the temporary directory), never where
// another user could plant them: a lock file or socket that another user
// owns is not used, and the socket answers only processes of the same user.
#pragma once
#include <string>

namespace plat {

// Takes the lock; false when another instance holds it. When no lock can be
// had safely the program runs (true) rather than refuse to start.
bool AcquireInstanceLock();
// Asks the instance that holds the lock to raise its window (best effort).
void AskRunningInstanceToRaise();
// Closes the socket and the lock and removes both files.
void ReleaseInstanceLock();

// The directory the lock and socket are made in; empty when there is no
// private one to be had.
std::string InstanceRuntimeDir();
// Where this game directory's lock file is (empty as above).
std::string InstanceLockPath();

}  // namespace plat
