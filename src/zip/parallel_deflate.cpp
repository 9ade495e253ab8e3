#include "zip/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "os/files.h"
#include "os/temporary_on_signal.h"

namespace {

constexpr std::size_t WindowBytes = 32 * 1024;

enum class SlotState { Free, Queued, Done };

// One chunk in flight: the window before it, the chunk, and its output.
struct Slot {
  std::unique_ptr<unsigned char[]> In;  // WindowBytes of window, then the chunk
  std::unique_ptr<unsigned char[]> Out;
  std::size_t OutCapacity = 0;
  std::size_t WindowLength = 0, Length = 0, OutLength = 0;
  bool Last = false;
  std::uint32_t Crc = 0;
  bool Failed = false;
  SlotState State = SlotState::Free;
};

struct Pool {
  DeflateSettings Settings;
  std::vector<Slot> Slots;
  std::vector<std::thread> Threads;
  std::deque<std::size_t> Queue;
  std::mutex Lock;
  std::condition_variable Work, Finished;
  bool Stopping = false;
  bool Running = false;
};

Pool ThePool;

void DeflateSlot(z_stream& z, Slot& s) {
  s.Crc = static_cast<std::uint32_t>(::crc32(0, s.In.get() + WindowBytes, static_cast<uInt>(s.Length)));
  s.Failed = deflateReset(&z) != Z_OK;
  if (!s.Failed && s.WindowLength > 0)
    s.Failed = deflateSetDictionary(&z, s.In.get() + WindowBytes - s.WindowLength, static_cast<uInt>(s.WindowLength)) != Z_OK;
  if (s.Failed) return;
  z.next_in = s.In.get() + WindowBytes;
  z.avail_in = static_cast<uInt>(s.Length);
  z.next_out = s.Out.get();
  z.avail_out = static_cast<uInt>(s.OutCapacity);
  int rc = deflate(&z, s.Last ? Z_FINISH : Z_SYNC_FLUSH);
  // The output room is above deflate's bound, so one call ends the chunk;
  // a full output buffer could hide a flush that is not done.
  s.Failed = (s.Last ? rc != Z_STREAM_END : rc != Z_OK) || z.avail_in != 0 || z.avail_out == 0;
  s.OutLength = s.OutCapacity - z.avail_out;
}

void Worker(int level) {
  KeepEndingSignalsFromThisThread();
  z_stream z{};
  bool ready = deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  std::unique_lock<std::mutex> hold(ThePool.Lock);
  for (;;) {
    ThePool.Work.wait(hold, [] { return ThePool.Stopping || !ThePool.Queue.empty(); });
    if (ThePool.Queue.empty()) break;
    Slot& s = ThePool.Slots[ThePool.Queue.front()];
    ThePool.Queue.pop_front();
    hold.unlock();
    if (ready) DeflateSlot(z, s);
    else s.Failed = true;
    hold.lock();
    s.State = SlotState::Done;
    ThePool.Finished.notify_all();
  }
  if (ready) deflateEnd(&z);
}

// Every byte asked for, unless the file ends first or a read fails.
FileDone ReadFull(int handle, unsigned char* to, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    FileDone r = ReadHandle(handle, to + got, count - got);
    if (r.Error) return r;
    if (r.Bytes == 0) break;
    got += static_cast<std::size_t>(r.Bytes);
  }
  return {static_cast<std::int64_t>(got), {}};
}

void WaitUntilDone(Slot& s) {
  std::unique_lock<std::mutex> hold(ThePool.Lock);
  ThePool.Finished.wait(hold, [&] { return s.State == SlotState::Done; });
}

// After a failure: the chunks still queued or deflating are let finish, so
// that no thread touches a slot that the next file fills.
void DrainSlots() {
  for (Slot& s : ThePool.Slots) {
    if (s.State == SlotState::Free) continue;
    WaitUntilDone(s);
    s.State = SlotState::Free;
  }
}

}  // namespace

void StartDeflatePool(const DeflateSettings& settings) {
  StopDeflatePool();
  ThePool.Settings = settings;
  if (ThePool.Settings.Threads < 1) ThePool.Settings.Threads = 1;
  if (ThePool.Settings.Threads > ZipMaxThreads) ThePool.Settings.Threads = ZipMaxThreads;
  // Two chunks a thread: one deflating, one read and waiting, while the
  // oldest is written.
  std::size_t slots = 2 * static_cast<std::size_t>(ThePool.Settings.Threads) + 1;
  ThePool.Slots = std::vector<Slot>(slots);
  std::size_t bound = deflateBound(nullptr, ZipChunkBytes) + 64;
  for (Slot& s : ThePool.Slots) {
    s.In = std::make_unique<unsigned char[]>(WindowBytes + ZipChunkBytes);
    s.Out = std::make_unique<unsigned char[]>(bound);
    s.OutCapacity = bound;
  }
  ThePool.Stopping = false;
  for (int i = 0; i < ThePool.Settings.Threads; ++i) ThePool.Threads.emplace_back(Worker, ThePool.Settings.Level);
  ThePool.Running = true;
}

void StopDeflatePool() {
  if (!ThePool.Running) return;
  {
    std::lock_guard<std::mutex> hold(ThePool.Lock);
    ThePool.Stopping = true;
  }
  ThePool.Work.notify_all();
  for (std::thread& t : ThePool.Threads) t.join();
  ThePool.Threads.clear();
  ThePool.Slots.clear();
  ThePool.Queue.clear();
  ThePool.Running = false;
}

DeflatedFile DeflateOpenFile(int handle, std::uint64_t expected_size, DeflatedPieceSink sink, void* context) {
  DeflatedFile result;
  if (!ThePool.Running) StartDeflatePool(DeflateSettings{});
  const FileStamp before = FileStampOfHandle(handle);
  const std::size_t count = ThePool.Slots.size();
  std::uint64_t chunks_read = 0, chunks_written = 0;
  bool all_read = false;
  auto fail = [&](std::string why) {
    DrainSlots();
    result.Error = std::move(why);
    return result;
  };
  while (!all_read || chunks_written < chunks_read) {
    // Fill every free slot in order, each with the window of the one before.
    while (!all_read && chunks_read - chunks_written < count) {
      Slot& s = ThePool.Slots[chunks_read % count];
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(ZipChunkBytes, expected_size - result.Bytes));
      FileDone r = ReadFull(handle, s.In.get() + WindowBytes, want);
      if (r.Error) return fail("cannot read it: " + OsErrorReason(r.Error));
      if (static_cast<std::size_t>(r.Bytes) < want) return fail("it shrank while it was packed");
      s.WindowLength = 0;
      if (chunks_read > 0) {
        const Slot& previous = ThePool.Slots[(chunks_read - 1) % count];
        s.WindowLength = std::min(WindowBytes, previous.Length);
        std::memcpy(s.In.get() + WindowBytes - s.WindowLength,
                    previous.In.get() + WindowBytes + previous.Length - s.WindowLength, s.WindowLength);
      }
      s.Length = want;
      result.Bytes += want;
      s.Last = result.Bytes == expected_size;
      if (s.Last) {
        unsigned char probe;
        FileDone more = ReadFull(handle, &probe, 1);
        if (more.Error) return fail("cannot read it: " + OsErrorReason(more.Error));
        if (more.Bytes > 0 || FileStampOfHandle(handle).Size != before.Size) return fail("it grew while it was packed");
        all_read = true;
      }
      {
        std::lock_guard<std::mutex> hold(ThePool.Lock);
        s.State = SlotState::Queued;
        ThePool.Queue.push_back(chunks_read % count);
      }
      ThePool.Work.notify_one();
      ++chunks_read;
    }
    Slot& oldest = ThePool.Slots[chunks_written % count];
    WaitUntilDone(oldest);
    if (oldest.Failed) return fail("zlib could not deflate it");
    if (!sink(context, oldest.Out.get(), oldest.OutLength)) {
      result.SinkFailed = true;
      return fail("the archive could not be written");
    }
    result.Crc = chunks_written == 0 ? oldest.Crc
                                     : static_cast<std::uint32_t>(crc32_combine(result.Crc, oldest.Crc,
                                                                                static_cast<z_off_t>(oldest.Length)));
    result.Deflated += oldest.OutLength;
    oldest.State = SlotState::Free;
    ++chunks_written;
  }
  if (FileStampOfHandle(handle) != before) result.Error = "it changed while it was packed";
  return result;
}
