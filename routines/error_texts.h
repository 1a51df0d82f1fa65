// English sentences for the cause codes of file and archive errors, for a dialog to show.
// A code outside a table (negative codes included) gives that table's "Unknown ..." sentence.
#pragma once

#include <string>

namespace sondrel {

// Cause codes of a file error: 0 none, 1 generic, 2 file not found, 3 bad path, 4 too many open
// files, 5 access denied, 6 invalid file, 7 remove current directory, 8 directory full, 9 bad
// seek, 10 hardware I/O, 11 sharing violation, 12 lock violation, 13 disk full, 14 end of file.
std::string FileExceptionText(int cause);

// Cause codes of an archive error: 0 none, 1 generic, 2 read only, 3 end of file, 4 write only,
// 5 bad index, 6 bad class, 7 bad schema.
std::string ArchiveExceptionText(int cause);

}  // namespace sondrel
