#include "base/header_fields.h"

#include "base/text.h"

std::string_view TakeHeaderLine(std::string_view& text) {
  std::string_view line = TakeLine(text);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool TakeHeaderField(std::string_view& text, HeaderField& field) {
  field = {};
  if (text.empty()) return false;
  std::string_view line = TakeHeaderLine(text);
  if (line.empty()) return false;
  field.Line = line;
  std::size_t colon = line.find(':');
  if (colon != std::string_view::npos && colon != 0 && line.substr(0, colon).find_first_of(" \t") == std::string_view::npos) {
    field.Name = line.substr(0, colon);
    field.Value = line.substr(colon + 1);
  }
  std::string_view rest = text;
  while (!text.empty() && IsBlankOrTab(text.front())) TakeLine(text);
  field.Folded = rest.substr(0, rest.size() - text.size());
  return true;
}

bool FieldIs(const HeaderField& field, std::string_view name) {
  return !field.Name.empty() && SameIgnoringCase(field.Name, name);
}

std::string UnfoldedValue(const HeaderField& field) {
  std::string value(field.Value);
  std::string_view folded = field.Folded;
  while (!folded.empty()) value += TakeHeaderLine(folded);
  return value;
}
