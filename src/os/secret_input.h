#pragma once
// A secret (a password) typed by the user: from the terminal without echo,
// or one line of standard input when that is no terminal (a pipe, a file).
#include <string>
#include <string_view>

// The prompt goes to standard error, and only when standard input is a
// terminal. The line end is not part of the secret. error says why nothing
// was read (end of input, a read failure); the secret is never in it.
std::string DosReadSecret(std::string_view prompt, std::string& error);
