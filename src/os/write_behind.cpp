#include "os/write_behind.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "os/fault_seam.h"

namespace {
struct Job {
  int Handle = -1;
  const void* Bytes = nullptr;
  std::size_t Count = 0;
  std::string Name;
};

// The thread starts with the first write and lives until the process ends.
struct Writer {
  std::mutex Lock;
  std::condition_variable Changed;
  Job Pending;
  bool Started = false;  // Thread runs: read only by the caller's thread
  bool Queued = false;  // Pending waits for the thread or is being written
  bool Stopping = false;
  FileDone Result;
  std::thread Thread;

  void Run() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
      Changed.wait(hold, [&] { return Queued || Stopping; });
      if (!Queued) return;
      Job job = Pending;
      hold.unlock();
      FileDone result = WriteUncounted(job.Handle, job.Bytes, job.Count, job.Name);
      hold.lock();
      Result = result;
      Queued = false;
      Changed.notify_all();
    }
  }

  ~Writer() {
    if (!Thread.joinable()) return;
    {
      std::unique_lock<std::mutex> hold(Lock);
      Changed.wait(hold, [&] { return !Queued; });
      Stopping = true;
    }
    Changed.notify_all();
    Thread.join();
  }
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

// A result not yet taken by FinishWriteBehind: one injected by a fault when
// the write was started, which the thread never sees.
bool Injected = false;
FileDone InjectedResult;
}  // namespace

void StartWriteBehind(int handle, const void* bytes, std::size_t count) {
  WaitForWriteBehindTo(-1);
  std::string_view name = HandleName(handle);
  if (int e = InjectedOsError(OsOp::Write, name)) {
    Injected = true;
    InjectedResult = FileDone{0, OsFailure(e, OsOp::Write, name)};
    return;
  }
  Writer& w = TheWriter();
  {
    std::lock_guard<std::mutex> hold(w.Lock);
    w.Pending = Job{handle, bytes, count, std::string(name)};
    w.Queued = true;
    if (!w.Started) w.Thread = std::thread([&w] { w.Run(); });
    w.Started = true;
  }
  w.Changed.notify_all();
}

FileDone FinishWriteBehind() {
  if (Injected) {
    Injected = false;
    return InjectedResult;
  }
  Writer& w = TheWriter();
  std::unique_lock<std::mutex> hold(w.Lock);
  w.Changed.wait(hold, [&] { return !w.Queued; });
  FileDone result = w.Result;
  w.Result = FileDone{};
  return result;
}

void WaitForWriteBehindTo(int handle) {
  Writer& w = TheWriter();
  if (!w.Started) return;
  std::unique_lock<std::mutex> hold(w.Lock);
  if (handle < 0 || (w.Queued && w.Pending.Handle == handle)) w.Changed.wait(hold, [&] { return !w.Queued; });
}
