#pragma once
// An article the server refused is moved out of the way, so that it is not
// offered again every day: NEWSDIR/rejected/NAME, and beside it
// NAME.reason with the server's answer (or the poster's own reason), mode
// 0600 like a mail folder, as it may quote the server's words to the user.
// The reason is written first: a run killed in between leaves the article
// in place, to be offered once more.
#include <string>

// The article's new path; error says why it could not be moved.
std::string SetAsideArticle(const std::string& news_dir, const std::string& path, const std::string& reason,
                            std::string& error);
