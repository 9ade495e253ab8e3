#pragma once
// Changes to the text of the conference list (and of the list of dropped
// groups beside it), line by line: every other line stays as it was, in
// its place, with its own line end; a name is compared as zt compares
// conference names (blanks around it ignored, its first 60 characters).
#include <string>
#include <string_view>

bool ListHolds(std::string_view text, std::string_view group);
// The text without the lines naming the group; false when none did.
bool RemoveFromList(std::string& text, std::string_view group);
// The group on a line of its own at the end (in the line end the text
// uses); false when a line names it already.
bool AddToList(std::string& text, std::string_view group);
