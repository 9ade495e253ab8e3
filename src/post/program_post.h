#pragma once
// Posting through an outside program, each file on its standard input:
// articles to inews (the old forms of qwkpost) and mail to sendmail. A file
// is removed only after the program ended with exit code 0, and for inews
// only when it did not say that the article "will be spooled" (INN's inews
// exits 0 when it cannot reach the server and keeps the article in
// ~/dead.article). What the program writes on standard error is passed on.
#include <string>
#include <vector>

#include "post/post_tally.h"

struct PosterProgram {
  std::vector<std::string> Command;  // the program and its arguments
  std::string Kind;                  // "articles" or "mail", for messages
  bool News = false;                 // articles: the inews checks apply
};

// The program named by the variable, else fallback (for sendmail:
// /usr/sbin/sendmail when no sendmail is on the PATH).
PosterProgram NewsPoster();
PosterProgram MailPoster();

// Posts the files (from dir, named in messages) and counts each in tally.
void PostThroughProgram(const PosterProgram& poster, const std::string& dir, const std::vector<std::string>& files,
                        PostTally& tally);
