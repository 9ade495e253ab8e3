#include "support/corpus.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "support/run_program.h"
#include "support/scratch.h"

std::string CorpusDirectory() {
  const char* shared = std::getenv("ZT_SHARED_DIR");
  std::string dir = std::string(shared && *shared ? shared : ZT_SHARED_DIR) + "/corpus";
  return PathExists(dir + "/make_spool.py") ? dir : "";
}

std::string CorpusMissing() {
  if (!CorpusDirectory().empty()) return "";
  return "the corpus of real articles is absent (no make_spool.py under " ZT_SHARED_DIR
         "/corpus, nor under $ZT_SHARED_DIR/corpus): the test serves its articles";
}

std::string MakeCorpusSpool(const std::string& spool_dir, const std::vector<std::string>& arguments) {
  std::string corpus = CorpusDirectory();
  if (corpus.empty()) return "no make_spool.py under " ZT_SHARED_DIR "/corpus";
  // The second python3 becomes $0 of the shell, so "$@" holds exactly the script and its
  // arguments, with blanks inside them kept.
  std::vector<std::string> all = {"-c", "exec python3 \"$@\"", "python3", corpus + "/make_spool.py", "--out", spool_dir};
  all.insert(all.end(), arguments.begin(), arguments.end());
  ProgramResult made = RunProgram("/bin/sh", all, "/", {}, 20000);
  if (made.TimedOut) return "make_spool.py did not end within 20 seconds";
  if (made.ExitCode != 0) return "make_spool.py exited with " + std::to_string(made.ExitCode) + ": " + made.Stderr;
  return "";
}

std::vector<std::string> CorpusArticleFiles() {
  std::vector<std::pair<std::string, long>> found;
  std::string corpus = CorpusDirectory();
  if (corpus.empty()) return {};
  for (const auto& group : std::filesystem::directory_iterator(corpus + "/articles"))
    for (const auto& file : std::filesystem::directory_iterator(group.path()))
      found.emplace_back(group.path().filename().string(), std::atol(file.path().filename().c_str()));
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (const auto& [group, number] : found) paths.push_back(corpus + "/articles/" + group + "/" + std::to_string(number));
  return paths;
}

std::string ReaddressedArticle(const std::string& article, const std::string& newsgroups,
                               const std::string& message_id) {
  auto named = [](std::string_view line, std::string_view name) {
    return line.size() > name.size() && line[name.size()] == ':' &&
           std::equal(name.begin(), name.end(), line.begin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
  };
  std::size_t body = article.find("\n\n");
  std::string_view head(article.data(), body == std::string::npos ? article.size() : body + 1);
  std::string out = "Newsgroups: " + newsgroups + "\nMessage-ID: " + message_id + "\n";
  bool dropping = false;
  for (std::size_t pos = 0; pos < head.size();) {
    std::size_t end = head.find('\n', pos);
    if (end == std::string_view::npos) end = head.size() - 1;
    std::string_view line = head.substr(pos, end + 1 - pos);
    bool continued = line[0] == ' ' || line[0] == '\t';
    if (!continued)
      dropping = named(line, "Newsgroups") || named(line, "Message-ID") || named(line, "Xref");
    if (!dropping) out.append(line);
    pos = end + 1;
  }
  if (body != std::string::npos) out.append(article, body + 1, std::string::npos);
  return out;
}
