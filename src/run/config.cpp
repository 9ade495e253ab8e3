/*
 * Holds the storage for two run-wide variables, Config and MessagesPath.
 */
#include "run/config.h"

ConfigRecord Config;
std::string MessagesPath;

void ReadConfig() {}
