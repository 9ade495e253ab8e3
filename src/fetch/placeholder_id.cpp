#include "fetch/placeholder_id.h"

bool IsPlaceholderId(std::string_view message_id) { return message_id.starts_with("<leafnode:placeholder:"); }
