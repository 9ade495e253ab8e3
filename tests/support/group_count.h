#pragma once
// How many articles of a group on a news server of 127.0.0.1 carry a
// Message-ID, read with XHDR (which sn and leafnode both have): -1 when the
// server cannot be asked or lacks the group.
#include <string>

int MessageIdCountInGroup(int port, const std::string& group, const std::string& message_id);
