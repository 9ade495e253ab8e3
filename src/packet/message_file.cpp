#include "packet/message_file.h"

std::uint16_t MessageCounter = 0;

void OpenMessageFile() {}
void CloseMessageFile() {}
