#include "nntp/nntp_settings.h"

#include <cstdio>
#include <map>

#include "base/numbers.h"
#include "base/paths.h"
#include "base/run_end.h"
#include "base/text.h"
#include "os/whole_file.h"
#include "os/file_owner.h"

namespace {

// Larger than any settings file; a bigger one is a wrong file.
constexpr std::size_t MaxSettingsBytes = 64 * 1024;

[[noreturn]] void Fault(const std::string& path, int line, const std::string& what) {
  std::string message = path;
  if (line > 0) message += ":" + std::to_string(line);
  EndRunWithMessage(2, message + ": " + what);
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A size in bytes, or in KiB or MiB with a K or M after the digits.
bool ReadSize(std::string_view value, long low, long high, long& n) {
  long unit = 1;
  if (!value.empty() && (value.back() == 'K' || value.back() == 'k')) unit = 1024;
  if (!value.empty() && (value.back() == 'M' || value.back() == 'm')) unit = 1024 * 1024;
  if (unit > 1) value.remove_suffix(1);
  long digits = 0;
  if (!WholeNumber<long>(value, 0, high / unit, digits) || digits * unit < low) return false;
  n = digits * unit;
  return true;
}

std::string FromSettingsDirectory(const std::string& settings_path, std::string_view value) {
  if (!value.empty() && value.front() == '/') return std::string(value);
  return DirectoryOf(settings_path) + std::string(value);
}

std::string OctalMode(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & 07777);
  return text;
}

void CheckCaFile(const std::string& settings, int line, const std::string& file) {
  FileOwnership o = OwnershipOf(file);
  if (!o.Found) Fault(settings, line, "ca-file " + file + ": " + OsErrorReason(o.Error));
  if (!o.Ordinary) Fault(settings, line, "ca-file " + file + " is not an ordinary file");
}

// The password is a secret: its file must be the user's own and closed to
// everyone else, or the run ends before anything is sent.
void CheckPasswordFile(const std::string& settings, int line, const std::string& file) {
  FileOwnership o = OwnershipOf(file);
  if (!o.Found) Fault(settings, line, "password file " + file + ": " + OsErrorReason(o.Error));
  if (!o.Ordinary) Fault(settings, line, "password file " + file + " is not an ordinary file");
  if (!o.OwnedByUser)
    Fault(settings, line, "password file " + file + " (mode " + OctalMode(o.Mode) +
                              ") is not owned by the user running this program");
  if (o.Mode & 077)
    Fault(settings, line, "password file " + file + " has mode " + OctalMode(o.Mode) +
                              ": it must be readable by its owner alone (chmod 600)");
}

// Whoever may change the settings may name another server, and the
// password would go to it: with a password file named, neither the file
// nor its directory may be writable by group or others.
void CheckSettingsGuarded(const std::string& settings) {
  std::string dir = DirectoryOf(settings);
  if (dir.empty()) dir = ".";
  for (const std::string& path : {settings, dir}) {
    FileOwnership o = OwnershipOf(path);
    if (o.Found && (o.Mode & 022))
      Fault(settings, 0, (path == settings ? "is" : "is in the directory " + path + ", which is") +
                             " writable by group or others (mode " + OctalMode(o.Mode) +
                             ") and names a password file: the password would go to any server written into it "
                             "(chmod go-w " + path + ")");
  }
}

}  // namespace

std::string NntpSettingsPathFor(std::string_view config_path) { return WithoutExtension(config_path) + ".NNTP"; }

NntpSettings ParseNntpSettings(const std::string& path, std::string_view text) {
  NntpSettings s;
  s.Path = path;
  std::map<std::string, int> seen;  // key -> line
  bool port_given = false;
  int user_line = 0, password_line = 0;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) Fault(path, number, "not a line \"key = value\"");
    std::string key = LowerCase(Trim(line.substr(0, equals)));
    std::string_view value = Trim(line.substr(equals + 1));
    static const char* const known[] = {"server",   "port",        "tls",           "ca-file", "user",
                                        "password-file", "first-fetch", "max-per-group", "timeout",
                                        "compress", "max-article-size", "oversize",
                                        "packet"};
    bool is_known = false;
    for (const char* k : known) is_known = is_known || key == k;
    if (!is_known) Fault(path, number, "unknown key \"" + key + "\"");
    if (auto [at, added] = seen.emplace(key, number); !added)
      Fault(path, number, "\"" + key + "\" given twice (first on line " + std::to_string(at->second) + ")");
    if (value.empty()) Fault(path, number, "\"" + key + "\" has no value");
    // A comment has a line of its own: "100  # newest" would be taken for
    // the value, and a path may hold a "#".
    if (std::size_t hash = value.find('#'); hash != std::string_view::npos && hash > 0 &&
                                            (value[hash - 1] == ' ' || value[hash - 1] == '\t'))
      Fault(path, number, "a comment after the value: put it on a line of its own, beginning with \"#\"");

    long n = 0;
    if (key == "server") {
      if (value.size() > 2 && value.front() == '[' && value.back() == ']') value = value.substr(1, value.size() - 2);
      if (HasBlankOrControl(value) || value.size() > 253)
        Fault(path, number, "server \"" + std::string(value) + "\" is not a host name or address");
      s.Server = value;
    } else if (key == "port") {
      if (!WholeNumber(value, 1, 65535, n)) Fault(path, number, "port \"" + std::string(value) + "\" is not 1 to 65535");
      s.Port = static_cast<int>(n);
      port_given = true;
    } else if (key == "tls") {
      std::string mode = LowerCase(value);
      if (mode == "implicit") s.Tls = NntpTls::Implicit;
      else if (mode == "starttls") s.Tls = NntpTls::StartTls;
      else if (mode == "off") s.Tls = NntpTls::Off;
      else Fault(path, number, "tls \"" + std::string(value) + "\" is not implicit, starttls or off");
    } else if (key == "ca-file") {
      s.CaFile = FromSettingsDirectory(path, value);
      CheckCaFile(path, number, s.CaFile);
    } else if (key == "user") {
      if (HasBlankOrControl(value) || value.size() > 255)
        Fault(path, number, "user holds a blank or a control character");
      s.User = value;
      user_line = number;
    } else if (key == "password-file") {
      s.PasswordFile = FromSettingsDirectory(path, value);
      password_line = number;
      CheckPasswordFile(path, number, s.PasswordFile);
    } else if (key == "first-fetch") {
      if (!WholeNumber(value, 0, 1000000000L, n))
        Fault(path, number, "first-fetch \"" + std::string(value) + "\" is not a count of 0 or more");
      s.FirstFetch = n;
    } else if (key == "max-per-group") {
      if (!WholeNumber(value, 1, 1000000000L, n))
        Fault(path, number, "max-per-group \"" + std::string(value) + "\" is not a count of 1 or more");
      s.MaxPerGroup = n;
    } else if (key == "timeout") {
      if (!WholeNumber(value, 1, 86400, n))
        Fault(path, number, "timeout \"" + std::string(value) + "\" is not 1 to 86400 seconds");
      s.TimeoutSeconds = static_cast<int>(n);
    } else if (key == "compress") {
      std::string mode = LowerCase(value);
      if (mode != "yes" && mode != "no") Fault(path, number, "compress \"" + std::string(value) + "\" is not yes or no");
      s.Compress = mode == "yes";
    } else if (key == "max-article-size") {
      if (!ReadSize(value, 4096, 1L << 30, n))
        Fault(path, number, "max-article-size \"" + std::string(value) + "\" is not 4K to 1024M bytes");
      s.MaxArticleSize = n;
    } else if (key == "oversize") {
      std::string mode = LowerCase(value);
      if (mode != "retry" && mode != "skip")
        Fault(path, number, "oversize \"" + std::string(value) + "\" is not retry or skip");
      s.SkipOversize = mode == "skip";
    } else if (key == "packet") {
      std::string form = LowerCase(value);
      if (form != "qwk" && form != "qwke") Fault(path, number, "packet \"" + std::string(value) + "\" is not qwk or qwke");
      s.QwkePacket = form == "qwke";
    }
  }
  if (s.Server.empty()) Fault(path, 0, "no \"server\" line (the news server's name)");
  if (user_line && !password_line) Fault(path, user_line, "\"user\" needs a \"password-file\"");
  if (password_line && !user_line) Fault(path, password_line, "\"password-file\" needs a \"user\"");
  if (!port_given) s.Port = s.Tls == NntpTls::Implicit ? 563 : 119;
  return s;
}

NntpSettings ReadNntpSettings(const std::string& path) {
  FileOwnership there = OwnershipOf(path);
  if (!there.Found) Fault(path, 0, "cannot be read: " + OsErrorReason(there.Error));
  // Never a wait on a pipe or device that took the name.
  std::string text;
  WholeRead read = ReadWholeFile(path, text, {Links::Follow, MaxSettingsBytes});
  if (read.Error.Errno == NotOrdinaryErrno) Fault(path, 0, "is not an ordinary file");
  if (read.TooLarge) Fault(path, 0, "is too large for a settings file");
  if (read.Error) Fault(path, 0, "cannot be read: " + OsErrorReason(read.Error));
  NntpSettings settings = ParseNntpSettings(path, text);
  if (!settings.PasswordFile.empty()) CheckSettingsGuarded(path);
  return settings;
}
