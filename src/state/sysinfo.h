// Degree tables, the processor-information object, and pieces of the
// program that nothing starts: a 3-D view projection, two thread classes and
// diagnostics.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

extern double g_sinTable[180];
extern double g_tanTable[180];

// Fills both tables; run by the scenario engine's constructor.
void InitTrigTables();
// Sine of a whole number of degrees, wrapping modulo 180, so it rises and
// falls twice over 0..359 and is never negative; negative degrees wrap into
// 0..179 too.
double SinDeg(int degrees);
double TanDeg(int degrees);

// Processor identification; the results are kept in statics.
class CSysInfo {
 public:
  CSysInfo() = default;
  // CPUID and, with a time-stamp counter, the clock measured over 500 ms.
  static void DetectCpu();
  // DetectCpu beside the caller, so the start-up need not wait for the
  // measurement; WaitDetectCpu returns once the results are in. On the
  // virtual clock it runs at once: only sleeps move that clock, and another
  // thread's would move it under the caller.
  static void StartDetectCpu();
  static void WaitDetectCpu();

  static bool HasCpuId() { return hasCpuId; }
  static const char* Vendor() { return vendor; }
  static const char* Brand() { return brand; }
  static int Type() { return type; }
  static int Family() { return family; }
  static int Model() { return model; }
  static int Stepping() { return stepping; }
  static uint32_t MaxStandardFunction() { return maxStandard; }
  static uint32_t MaxExtendedFunction() { return maxExtended; }
  static double ClockMhz() { return clockMhz; }
  static bool HasFpu() { return fpu; }
  static bool HasTsc() { return tsc; }
  static bool HasMsr() { return msr; }
  static bool HasCmov() { return cmov; }
  static bool HasMmx() { return mmx; }
  static bool HasSse() { return sse; }
  static bool HasSse2() { return sse2; }
  static bool HasSse3() { return sse3; }
  static bool HasMmxExt() { return mmxExt; }
  static bool Has3dNow() { return now3d; }
  static bool Has3dNowExt() { return now3dExt; }

  // A multi-line report of every result and the system's name.
  static std::string Report();

 private:
  static inline bool hasCpuId = false;
  static inline char vendor[13] = {};
  static inline char brand[49] = {};
  static inline int type = 0, family = 0, model = 0, stepping = 0;
  static inline uint32_t maxStandard = 0, maxExtended = 0;
  static inline double clockMhz = 0;
  static inline bool fpu = false, tsc = false, msr = false, cmov = false, mmx = false, sse = false,
                     sse2 = false, sse3 = false, mmxExt = false, now3d = false, now3dExt = false;
};

extern CSysInfo g_sysInfo;

// Diagnostics.
void AppendDebugLog(const char* line);  // one line to "Debug.Log"
int GetOsVersionCode();                 // 300 .. 600
std::string GetOsName();

// A view on a sphere around the origin, angles in radians.
struct SView3D {
  int radius = 0;
  double yaw = 0;
  double pitch = 0;
};
struct SPoint3D {
  int x = 0, y = 0, z = 0;
  int screenX = 0, screenY = 0;
  double depth = 0;
};

class CView3D {
 public:
  static void SphericalToCartesian(int r, double yaw, double pitch, int* x, int* y, int* z);
  // False (point untouched) when the point lies in the eye's plane.
  static bool ProjectPoint(const SView3D& view, SPoint3D& p);
  static void AddAngles(SView3D& view, double yaw, double pitch);
};

// A thread with a body supplied by a derived class.
class CThread {
 public:
  CThread() = default;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  virtual void Run() = 0;
  // Waits for a previous thread, then starts OnBegin, Run, OnEnd on a new one.
  virtual int Start();
  virtual void Join();
  virtual void ThreadMain();
  virtual bool IsRunning() const { return running; }
  virtual bool IsContinuing() const { return continuing; }
  virtual void RequestStop() { continuing = false; }
  virtual int Ready() { return 1; }
  virtual ~CThread();
  virtual void OnBegin();
  virtual void OnEnd();
  void Suspend() {}
  void Resume() {}

 protected:
  std::atomic<bool> running{false};
  std::atomic<bool> continuing{false};
  std::thread handle;
};

class CMsgTarget {
 public:
  virtual ~CMsgTarget() = default;
  virtual void OnThreadMsg(const std::string& text, int value) = 0;
};

struct SThreadMsg {
  CMsgTarget* target = nullptr;
  std::string text;
  int value = 0;
};

// A worker that hands queued messages to their targets in order.
class CMsgThread {
 public:
  CMsgThread();
  CMsgThread(const CMsgThread&) = delete;
  CMsgThread& operator=(const CMsgThread&) = delete;
  virtual bool IsRunning() const { return running; }
  virtual void SetRunning(bool on) { running = on; }
  virtual void Stop() { running = false; }
  virtual ~CMsgThread();
  virtual void Run();
  void Post(CMsgTarget* target, const std::string& text, int value);

 private:
  std::atomic<bool> running{true};
  std::mutex mu;
  std::deque<SThreadMsg> queue;
  std::thread worker;
};
