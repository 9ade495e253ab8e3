#include "fetch/spool_writer.h"

#include <ctime>
#include <vector>

#include "base/text.h"
#include "os/dir_listing.h"
#include "os/files.h"
#include "os/temporary_file.h"

namespace {
constexpr std::string_view Prefix = "fetch-";
constexpr std::size_t StampSize = 15;  // YYYYMMDD-hhmmss
constexpr std::size_t NameSize = Prefix.size() + StampSize + 1 + 6;
constexpr std::size_t FlushBytes = 1 << 20;

bool IsSpoolName(std::string_view name) {
  if (name.size() != NameSize || name.substr(0, Prefix.size()) != Prefix) return false;
  for (std::size_t i = Prefix.size(); i < NameSize; ++i) {
    bool dash = i == Prefix.size() + 8 || i == Prefix.size() + StampSize;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

std::string StampOf(long long unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  return stamp;
}

// The greatest name of this form in the directory, "" when none.
OsError GreatestSpoolName(const std::string& dir, std::string& greatest) {
  greatest.clear();
  Listing listing = ListDirectory(dir, {.Hidden = false});
  for (const ListedEntry& e : listing.Entries)
    if (IsSpoolName(e.Name) && e.Name > greatest) greatest = e.Name;
  return listing.Error;
}

OsError WriteBuffer(SpoolWriter& w) {
  if (w.Buffer.empty()) return {};
  if (FileDone r = WriteHandle(w.Handle, w.Buffer.data(), w.Buffer.size()); r.Error) return r.Error;
  w.Buffer.clear();
  return {};
}
}  // namespace

std::string NextSpoolName(std::string_view last, std::string_view stamp) {
  std::string name = std::string(Prefix) + std::string(stamp) + "-000001";
  if (!IsSpoolName(last) || name > last) return name;
  // The clock gave no later second: the last name's second, one number on.
  std::string next(last);
  for (std::size_t i = NameSize; i-- > NameSize - 6;) {
    if (next[i] != '9') {
      ++next[i];
      return next;
    }
    next[i] = '0';
  }
  return std::string(last) + "-000001";  // a million in one second: longer, still after
}

void RemoveSpoolLeftovers(const std::string& dir) {
  for (const ListedEntry& e : ListDirectory(dir).Entries)
    if (StartsWith(e.Name, ".fetch-") && e.Name.ends_with(".tmp")) RemoveLeftover(dir + e.Name);
}

std::string BeginSpoolFile(SpoolWriter& w, long long unix_seconds) {
  // Unlisted, a name given might sort before the files already there.
  if (w.LastName.empty())
    if (OsError e = GreatestSpoolName(w.Dir, w.LastName)) return OsErrorText(e);
  const std::string name = w.Dir + NextSpoolName(w.LastName, StampOf(unix_seconds));
  w.TempPath = TemporaryNameFor(name);
  w.Buffer.clear();
  w.Articles = 0;
  w.Bytes = 0;
  FileOpened r = CreateTemporary(w.TempPath);
  if (r.Error) {
    w.TempPath.clear();
    return OsErrorText(r.Error);
  }
  w.Handle = r.Handle;
  return "";
}

OsError AddToSpoolFile(SpoolWriter& w, std::string_view bytes) {
  w.Buffer += bytes;
  w.Bytes += static_cast<long long>(bytes.size());
  return w.Buffer.size() >= FlushBytes ? WriteBuffer(w) : OsError{};
}

OsError FinishSpoolFile(SpoolWriter& w, long long unix_seconds, std::string& final_path) {
  OsError error = WriteBuffer(w);
  if (!error) error = SyncHandle(w.Handle);
  OsError closed = CloseHandle(w.Handle);
  w.Handle = -1;
  if (!error) error = closed;
  std::string name = NextSpoolName(w.LastName, StampOf(unix_seconds));
  if (!error) error = RenameNoReplace(w.TempPath, w.Dir + name);
  if (error) {
    AbandonSpoolFile(w);
    return error;
  }
  // Renamed, the file is there for zt to read: its articles count as stored
  // even if the directory's flush fails.
  w.LastName = name;
  w.TempPath.clear();
  final_path = w.Dir + name;
  return SyncDirectory(w.Dir);
}

void AbandonSpoolFile(SpoolWriter& w) {
  if (w.Handle >= 0) CloseHandle(w.Handle);
  w.Handle = -1;
  if (!w.TempPath.empty()) RemoveName(w.TempPath);
  w.TempPath.clear();
  w.Buffer.clear();
}
