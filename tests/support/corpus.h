#pragma once
// The shared corpus of real articles and its make_spool.py, which wraps them
// into spool files.
#include <string>
#include <vector>

// ZT_SHARED_DIR/corpus, the environment's ZT_SHARED_DIR first when it is set;
// "" when it holds no make_spool.py.
std::string CorpusDirectory();
// Empty when the corpus is there, else why a test that serves its articles
// is skipped (the checkout has no ../shared beside it).
std::string CorpusMissing();
// Runs make_spool.py --out spool_dir with the further arguments; "" when it
// made the spool, else what went wrong (with what the script printed).
std::string MakeCorpusSpool(const std::string& spool_dir, const std::vector<std::string>& arguments = {});
// Every article file of the corpus (articles/GROUP/NUMBER), sorted by group
// and then by number; empty when there is no corpus.
std::vector<std::string> CorpusArticleFiles();
// The article with its Newsgroups and Message-ID fields given anew (folded
// lines included) and its Xref dropped, as a server would carry it under
// names of the test's choosing; the rest, body included, byte for byte.
std::string ReaddressedArticle(const std::string& article, const std::string& newsgroups,
                               const std::string& message_id);
