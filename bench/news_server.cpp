// The news server of scripts/bench-fetch: a private INN (tests/support) on
// 127.0.0.1 loaded with COUNT corpus articles, spread over the groups in
// turn, each with a Message-ID of its own. Prints the port once it serves,
// and the articles' bytes, then serves until its standard input ends.
//
//   zt_bench_news_server COUNT GROUP...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/inn_server.h"
#include "support/scratch.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: zt_bench_news_server COUNT GROUP...\n";
    return 2;
  }
  const int count = std::atoi(argv[1]);
  std::vector<std::string> groups(argv + 2, argv + argc);
  if (std::string missing = InnMissing(); !missing.empty()) {
    std::cerr << "no news server: " << missing << "\n";
    return 1;
  }
  std::vector<std::string> files = CorpusArticleFiles();
  if (files.empty()) {
    std::cerr << "no corpus under " << ZT_SHARED_DIR << "\n";
    return 1;
  }
  InnServer server;
  InnOptions options;
  options.Groups = groups;
  if (std::string failed = StartInn(server, options); !failed.empty()) {
    std::cerr << "INN did not start: " << failed << "\n";
    return 1;
  }
  std::vector<std::string> articles;
  for (int n = 0; n < count; ++n)
    articles.push_back(ReaddressedArticle(ReadFileBytes(files[static_cast<std::size_t>(n) % files.size()]),
                                          groups[static_cast<std::size_t>(n) % groups.size()],
                                          "<bench-" + std::to_string(n) + "@" + InnDomain + ">"));
  InnLoad load = LoadArticles(server, articles);
  if (!load.Error.empty() || load.Taken() != count) {
    std::cerr << "INN took " << load.Taken() << " of " << count << " articles: " << load.Error << "\n";
    return 1;
  }
  // Then the articles' bytes as the server sends them (CR LF line ends):
  // what a line must carry at the least.
  std::size_t bytes = 0;
  for (const std::string& a : articles) bytes += a.size() + static_cast<std::size_t>(std::count(a.begin(), a.end(), '\n'));
  std::cout << server.Port << "\n" << bytes << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  return 0;
}
