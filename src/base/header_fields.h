#pragma once
// The fields of a mail or news header, one at a time. A field is a line and
// the continuation lines after it (those beginning with a blank or a tab);
// an empty line ends the header. Lines end in LF or in CR LF.
#include <string>
#include <string_view>

struct HeaderField {
  // The text before the first colon; empty for a line that names no field
  // (no colon, nothing before it, or a blank or tab within it).
  std::string_view Name;
  // The field's first line, without its line end.
  std::string_view Line;
  // What follows the colon on that line; empty when Name is.
  std::string_view Value;
  // The continuation lines as they stand, each with its line end.
  std::string_view Folded;
};

// The text up to the next LF, without it or a CR before it, taken off the
// front of text.
std::string_view TakeHeaderLine(std::string_view& text);
// Takes the next field off the front of text. False at the empty line that
// ends the header (text then holds what follows it) or at the end of text.
// The first line is a field's first line whatever it begins with.
bool TakeHeaderField(std::string_view& text, HeaderField& field);
// Whether the field's name is name, the case of a to z aside.
bool FieldIs(const HeaderField& field, std::string_view name);
// The value with its continuation lines after it, their line ends left out.
std::string UnfoldedValue(const HeaderField& field);
