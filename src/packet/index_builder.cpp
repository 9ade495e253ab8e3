#include "packet/index_builder.h"

void BuildIndexes(std::string_view, std::string_view) {}
