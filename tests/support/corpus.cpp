/*
 * Finds the corpus generator and runs it to fill a spool directory. A non-empty ZT_SHARED_DIR in
 * the environment wins over the built-in path, and an empty result of MakeCorpusSpool means
 * success.
 */
#include "support/corpus.h"

#include <cstdlib>

#include "support/run_program.h"
#include "support/scratch.h"

std::string CorpusDirectory() {
  const char* shared = std::getenv("ZT_SHARED_DIR");
  std::string dir = std::string(shared && *shared ? shared : ZT_SHARED_DIR) + "/corpus";
  return PathExists(dir + "/make_spool.py") ? dir : "";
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
