#include <string>

#include "base/paths.h"
#include "dos/dir_search.h"
#include "news/spool_scan.h"
#include "packet/control_dat.h"
#include "packet/index_builder.h"
#include "packet/message_file.h"
#include "packet/pack_and_clean_up.h"
#include "run/config.h"
#include "run/run_sequence.h"
#include "run/run_values.h"

void ConvertSpoolFiles() {
  dos_getmem(SpoolBuffer, SpoolBufferBytes);
  OpenMessageFile();
  std::string spool_dir(Config.SpoolDir.View());
  for (const SysDirEntry& entry : SysFindFiles(spool_dir + "*.*")) ConvertSpoolFile(spool_dir + entry.Name);
  CloseMessageFile();
  dos_freemem(SpoolBuffer);
}

void ConvertArticles() {
  ConvertSpoolFiles();
  WriteControlDat();
  if (IndexWanted) BuildIndexes(MessagesPath, Config.UserName);
  PackAndCleanUp();
}
