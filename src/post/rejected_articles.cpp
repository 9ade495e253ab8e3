#include "post/rejected_articles.h"

#include "os/file_names.h"
#include "os/whole_file.h"
#include "post/post_report.h"

std::string SetAsideArticle(const std::string& news_dir, const std::string& path, const std::string& reason,
                            std::string& error) {
  std::string dir = JoinPath(news_dir, "rejected");
  std::string name = path.substr(path.rfind('/') + 1);
  std::string target = JoinPath(dir, name);
  OsError failed = CreateDirectory(dir);
  // The reason may quote the server: its owner alone reads it.
  if (!failed) failed = WriteWholeFile(target + ".reason", reason + "\n", 0600);
  if (!failed) failed = RenameName(path, target);
  error = OsErrorText(failed);
  return target;
}
