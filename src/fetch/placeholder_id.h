#pragma once
// A server's stand-in article: leafnode serves one under a Message-ID of
// its own making ("<leafnode:placeholder:...>") for a group it has fetched
// nothing for yet. Marked done, never stored: it is no one's article.
#include <string_view>

bool IsPlaceholderId(std::string_view message_id);
