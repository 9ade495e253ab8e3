#pragma once
// The index files: one NDX file per conference and PERSONAL.NDX, written
// from MESSAGES.DAT into the directory that holds it.
#include <string_view>

void BuildIndexes(std::string_view messages_path, std::string_view user_name);
