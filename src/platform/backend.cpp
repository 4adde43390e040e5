/*
 * Keeps the backend choice in one atomic, so threads need no lock.
 */
#include "platform/backend.h"

#include <atomic>

namespace plat {
namespace {
std::atomic<Backend> g_backend{Backend::kSdl};
}

void SetBackend(Backend backend) { g_backend = backend; }
Backend CurrentBackend() { return g_backend; }

}  // namespace plat
