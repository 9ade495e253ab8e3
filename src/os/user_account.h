#pragma once
// Who runs the program, as the password database and the host know it:
// what a new setup writes as the user's name and address.
#include <string>

// The full name (the password entry's comment up to its first ","), else
// the login name; "" when the user has no entry.
std::string DosUserFullName();
// The login name; "" when the user has no entry.
std::string DosLoginName();
// This machine's host name; "" when it has none.
std::string DosHostName();
