// One running instance per game directory: a lock file held for the life of
// the window, and a socket on which a second start asks the first to come to
// the front.
#pragma once

namespace plat {

// Takes the lock; false when another instance holds it.
bool AcquireInstanceLock();
// Asks the instance that holds the lock to raise its window (best effort).
void AskRunningInstanceToRaise();
void ReleaseInstanceLock();

}  // namespace plat
