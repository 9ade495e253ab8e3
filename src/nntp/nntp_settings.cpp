#include "nntp/nntp_settings.h"

#include "base/paths.h"

std::string NntpSettingsPathFor(std::string_view config_path) { return WithoutExtension(config_path) + ".NNTP"; }
