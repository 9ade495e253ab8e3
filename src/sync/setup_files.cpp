#include "sync/setup_files.h"

namespace {
// The lines a new setup adds to NAME.NNTP beyond the server's: the one
// place where a setting every new user should get is written. QWKE keeps
// long subjects and names whole and lets the reader change the groups.
constexpr const char* NewSetupSettings = "packet = qwke\n";

std::string TlsValue(const NewsServerUrl& server) {
  if (server.Tls) return "implicit";
  return server.Loopback ? "off" : "starttls";
}
}  // namespace

SetupPaths SetupPathsFor(const std::string& name, const std::string& config_dir, const std::string& data_root,
                         const std::string& home) {
  SetupPaths p;
  p.ConfigDir = config_dir;
  p.DataDir = data_root + "/" + name + "/";
  p.SpoolDir = p.DataDir + "spool/";
  p.WorkDir = p.DataDir + "work/";
  p.NewsDir = p.DataDir + "news/";
  p.MailDir = p.DataDir + "mail/";
  p.OutputDir = home + "/mmail/down/";
  std::string base = config_dir + "/" + name;
  p.ConfigFile = base + ".CFG";
  p.ListFile = base + ".LST";
  p.NntpFile = base + ".NNTP";
  p.OutFile = base + ".OUT";
  p.PasswordFile = base + ".password";
  return p;
}

std::vector<SetupFile> SetupFilesFor(const SetupRequest& request, const SetupPaths& paths, const SetupFacts& facts) {
  const NewsServerUrl& server = request.Server;
  std::string config = "News from " + server.Host + "\n" +  // 1 the system's name
                       "Usenet\n" +                         // 2 its place
                       "none\n" +                           // 3 its telephone
                       request.Name + "\n" + facts.FullName + "\n" + paths.SpoolDir + "\n" + paths.WorkDir + "\n" +
                       paths.OutputDir + "\n" + "reserved\nreserved\n" + facts.Archiver + "\nreserved\n";
  std::string list;
  for (const std::string& group : request.Groups) list += group + "\n";
  std::string nntp = "# The news server of " + request.Name + ".CFG (qwkfetch(1), zt-nntp(5)).\n" +
                     "server = " + server.Host + "\n" + "port = " + std::to_string(server.Port) + "\n" +
                     "tls = " + TlsValue(server) + "\n";
  if (!server.Tls && server.Loopback)
    nntp += "# Plain text: the server is on this machine.\n";
  nntp += "# ca-file = /etc/ssl/certs/my-news-authority.pem\n";
  if (!request.User.empty()) nntp += "user = " + request.User + "\npassword-file = " + paths.PasswordFile + "\n";
  nntp += "first-fetch = 100\nmax-per-group = 1000\ntimeout = 60\n";
  nntp += NewSetupSettings;
  std::string out = facts.From + "\n" + paths.NewsDir + "\n" + paths.MailDir + "\n\n";
  return {{paths.ConfigFile, config}, {paths.ListFile, list}, {paths.NntpFile, nntp}, {paths.OutFile, out}};
}

std::vector<std::string> SetupDirectories(const SetupPaths& paths) {
  return {paths.SpoolDir, paths.WorkDir, paths.NewsDir, paths.MailDir, paths.OutputDir, paths.ConfigDir};
}

std::vector<std::string> SetupTakenPaths(const SetupRequest& request, const SetupPaths& paths,
                                         const std::vector<SetupFile>& files) {
  std::vector<std::string> taken;
  for (const SetupFile& file : files) taken.push_back(file.Path);
  if (!request.User.empty()) taken.push_back(paths.PasswordFile);
  taken.push_back(paths.DataDir);
  return taken;
}
