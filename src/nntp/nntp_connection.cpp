#include "nntp/nntp_connection.h"

#include <algorithm>

#include "base/text.h"

bool NntpHasCapability(const NntpConnection& c, std::string_view word) {
  std::string upper = UpperCase(word);
  return std::find(c.Capabilities.begin(), c.Capabilities.end(), upper) != c.Capabilities.end();
}
