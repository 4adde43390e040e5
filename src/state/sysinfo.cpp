/*
 * Looks up sines and tangents by whole degree, identifies the processor through CPUID, projects
 * points seen from a sphere around the origin, and runs work on threads. The trig tables must be
 * filled before the first lookup. Detection writes static results that Report and the getters read
 * without a lock, so a reader calls WaitDetectCpu first. CThread stops by a flag that Run has to
 * check, while CMsgThread takes messages from Post through a locked queue to its worker.
 */
#include "state/sysinfo.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/cpu.h"

double g_sinTable[180];
double g_tanTable[180];
CSysInfo g_sysInfo;

void InitTrigTables() {
  for (int i = 0; i < 180; ++i) {
    const double a = i * M_PI * (1.0 / 180.0);
    g_sinTable[i] = std::sin(a);
    g_tanTable[i] = std::tan(a);
  }
}

namespace {
// The remainder keeps the sign of its left operand, so adding 180 lifts negatives into the tables'
// range: -30 becomes 150, and 270 becomes 90.
int WrapDegrees(int degrees) { return ((degrees % 180) + 180) % 180; }
}  // namespace

double SinDeg(int degrees) { return g_sinTable[WrapDegrees(degrees)]; }
double TanDeg(int degrees) { return g_tanTable[WrapDegrees(degrees)]; }

void CSysInfo::DetectCpu() {
  hasCpuId = plat::HasCpuId();
  if (hasCpuId) {
    plat::CpuIdRegs r = plat::CpuId(0);
    maxStandard = r.eax;
    // CPUID spreads the vendor text over EBX, EDX, ECX in that order; plain register order would
    // swap its last two groups of letters.
    std::memcpy(vendor + 0, &r.ebx, 4);
    std::memcpy(vendor + 4, &r.edx, 4);
    std::memcpy(vendor + 8, &r.ecx, 4);
    vendor[12] = 0;
    if (maxStandard >= 1) {
      r = plat::CpuId(1);
      // These are the base fields alone: an eax of 0x306A9 gives stepping 9, model 10, family 6,
      // type 0.
      stepping = int(r.eax & 0xF);
      model = int((r.eax >> 4) & 0xF);
      family = int((r.eax >> 8) & 0xF);
      type = int((r.eax >> 12) & 0x3);
      fpu = r.edx & (1u << 0);
      tsc = r.edx & (1u << 4);
      msr = r.edx & (1u << 5);
      cmov = r.edx & (1u << 15);
      mmx = r.edx & (1u << 23);
      sse = r.edx & (1u << 25);
      sse2 = r.edx & (1u << 26);
      sse3 = r.ecx & 1u;
    }
    maxExtended = plat::CpuId(0x80000000u).eax;
    if (maxExtended >= 0x80000001u) {
      r = plat::CpuId(0x80000001u);
      mmxExt = r.edx & (1u << 22);
      now3dExt = r.edx & (1u << 30);
      now3d = r.edx & (1u << 31);
    }
    if (maxExtended >= 0x80000004u) {
      // Each of the three leaves holds 16 bytes of the name, which fill bytes 0..47 and leave byte
      // 48 for the terminator.
      for (uint32_t i = 0; i < 3; ++i) {
        r = plat::CpuId(0x80000002u + i);
        std::memcpy(brand + 16 * i + 0, &r.eax, 4);
        std::memcpy(brand + 16 * i + 4, &r.ebx, 4);
        std::memcpy(brand + 16 * i + 8, &r.ecx, 4);
        std::memcpy(brand + 16 * i + 12, &r.edx, 4);
      }
      brand[48] = 0;
    }
  }
  if (tsc) {
    // Measured against the millisecond clock over half a second.
    const uint64_t t0 = plat::ReadTsc();
    const uint32_t start = plat::TimeMs();
    while (uint32_t(plat::TimeMs() - start) < 500) {
      if (plat::VirtualClockInUse()) plat::SleepMs(1);  // only a sleep moves it
    }
    const uint64_t t1 = plat::ReadTsc();
    // Ticks in half a second, doubled and divided by a million: 1,500,000,000 ticks give 3000 MHz.
    clockMhz = double(t1 - t0) * 0.000002;
  }
}

namespace {
std::thread& DetectThread() {
  static std::thread t;
  return t;
}
}  // namespace

void CSysInfo::StartDetectCpu() {
  // Assigning to a std::thread that is still joinable ends the program, and two detections at once
  // would write the same statics.
  WaitDetectCpu();
  if (plat::VirtualClockInUse()) {
    DetectCpu();
    return;
  }
  DetectThread() = std::thread(&CSysInfo::DetectCpu);
}

void CSysInfo::WaitDetectCpu() {
  if (DetectThread().joinable()) DetectThread().join();
}

std::string CSysInfo::Report() {
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "Vendor: %s\nBrand: %s\nType %d Family %d Model %d Stepping %d\n"
                "Max function: %#x / %#x\nClock: %.0f MHz\n"
                "FPU %d TSC %d MSR %d CMOV %d MMX %d SSE %d SSE2 %d SSE3 %d MMXEXT %d 3DNOW %d 3DNOWEXT %d\n"
                "OS: %s\n",
                vendor, brand, type, family, model, stepping, maxStandard, maxExtended, clockMhz, fpu, tsc,
                msr, cmov, mmx, sse, sse2, sse3, mmxExt, now3d, now3dExt, GetOsName().c_str());
  return buf;
}

void AppendDebugLog(const char* line) {
  if (FILE* f = std::fopen("Debug.Log", "a+")) {
    std::fprintf(f, "%s\n", line ? line : "");
    std::fclose(f);
  }
}

// Every system this runs on is newer than the newest the table names.
int GetOsVersionCode() { return 600; }

std::string GetOsName() {
  utsname u;
  if (uname(&u) != 0) return "unknown";
  return std::string(u.sysname) + " " + u.release;
}

void CView3D::SphericalToCartesian(int r, double yaw, double pitch, int* x, int* y, int* z) {
  *x = int(r * std::sin(yaw) * std::cos(pitch));
  *y = int(r * std::sin(pitch));
  *z = int(r * std::cos(yaw) * std::cos(pitch));
}

bool CView3D::ProjectPoint(const SView3D& view, SPoint3D& p) {
  int ex, ey, ez;
  // The eye sits on the sphere and looks at the origin. With radius 100 and both angles 0 it is at
  // (0, 0, 100), and the point (10, 5, 0) gets w = -1, depth 1, screenX -10 and screenY 5. A point
  // behind the eye has a negative depth and is still projected.
  SphericalToCartesian(view.radius, view.yaw, view.pitch, &ex, &ey, &ez);
  const double sy = std::sin(view.yaw), cy = std::cos(view.yaw);
  const double sp = std::sin(view.pitch), cp = std::cos(view.pitch);
  const double px = p.x - ex, py = p.y - ey, pz = p.z - ez;
  const double r1 = cy * px + 0 * py - sy * pz;
  const double r2 = sy * sp * px - cp * py + cy * sp * pz;
  const double r3 = sy * cp * px + sp * py + cy * cp * pz;
  if (view.radius == 0) return false;
  const double w = r3 / view.radius;
  if (w == 0 || !std::isfinite(w)) return false;  // in the eye's plane
  p.depth = -r3 / view.radius;
  const double sx = r1 / w, sy2 = r2 / w;
  // The bound stays below the int limit of 2147483647, since converting a larger double to int is
  // undefined.
  if (!std::isfinite(sx) || !std::isfinite(sy2) || std::fabs(sx) > 2e9 || std::fabs(sy2) > 2e9) return false;
  p.screenX = int(sx);
  p.screenY = int(sy2);
  return true;
}

void CView3D::AddAngles(SView3D& view, double yaw, double pitch) {
  view.yaw += yaw;
  view.pitch += pitch;
}

int CThread::Start() {
  // Waits without asking the previous Run to stop, so this blocks until that Run returns by
  // itself.
  if (handle.joinable()) handle.join();
  handle = std::thread([this] { ThreadMain(); });
  return 0;
}

void CThread::Join() {
  RequestStop();
  if (handle.joinable()) handle.join();
}

void CThread::ThreadMain() {
  OnBegin();
  Run();
  OnEnd();
}

CThread::~CThread() {
  RequestStop();
  if (handle.joinable()) handle.join();
}

void CThread::OnBegin() {
  running = true;
  continuing = true;
}

void CThread::OnEnd() { running = false; }

// The worker starts here, which works because it is the last member declared: the flag, mutex and
// queue it uses already exist.
CMsgThread::CMsgThread() : worker([this] { Run(); }) {}

CMsgThread::~CMsgThread() {
  // The worker finishes the message in hand and leaves; messages still queued are dropped.
  running = false;
  if (worker.joinable()) worker.join();
}

void CMsgThread::Run() {
  while (running) {
    SThreadMsg m;
    bool have = false;
    {
      std::lock_guard<std::mutex> lock(mu);
      if (!queue.empty()) {
        m = std::move(queue.front());
        queue.pop_front();
        have = true;
      }
    }
    // Called with the lock released, so a target may Post from its handler without deadlock. The
    // queue holds a bare pointer, so a target must outlive its messages.
    if (have && m.target) m.target->OnThreadMsg(m.text, m.value);
    std::this_thread::yield();
  }
}

void CMsgThread::Post(CMsgTarget* target, const std::string& text, int value) {
  std::lock_guard<std::mutex> lock(mu);
  queue.push_back(SThreadMsg{target, text, value});
}
