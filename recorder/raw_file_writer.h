// Writes records into the day files of one category.
//
// A record goes to DIR/<category>_YYYYMMDD.raw of its own date, so a recording that runs past
// midnight goes on in a new file. A day file is opened for appending and created when missing
// (mode 0644 less the umask); one that exists is added to, never truncated. Only a regular file
// is written to, never one reached through a symbolic link, and each is locked (flock) while it
// is written, so two recorders of one category cannot interleave their records.
//
// Every record is one line: the stamp, the line as received, and an LF added only when the line
// has none (it was cut short, or ended with CR alone), so the next record still starts a line. A
// record reaches the file with one write(), so a reader never sees part of one; should the write
// stop part-way (a full disk, a file size limit), the file is cut back to where the record began,
// and so still ends with a whole record, and the failure is returned. After a failure the writer
// takes no more.
//
// The sync is the caller's to give (FileSync): the program gives fdatasync, a test a disk as slow
// or as failing as it needs.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/outcome.h"
#include "platform/unique_fd.h"
#include "recorder/record_stamp.h"

namespace sondrel::recorder {

// Opens the directory the day files go to.
Outcome<UniqueFd> OpenRecordDirectory(const std::string& path);

// Puts what was written to `descriptor` on the disk; 0, or the errno value of the failure.
using FileSync = std::function<int(int descriptor)>;

// fdatasync, taken up again when a signal interrupts it.
int SyncFileData(int descriptor);

class RawFileWriter {
  public:
    // `directory` is open (OpenRecordDirectory); `directoryName` names it in paths and messages.
    RawFileWriter(UniqueFd directory, std::string directoryName, std::string category,
                  FileSync sync = SyncFileData);
    RawFileWriter(const RawFileWriter&) = delete;
    RawFileWriter& operator=(const RawFileWriter&) = delete;

    // Opens and locks the file of `day` now, ahead of its first record, so that a second
    // recorder of the category is refused when it starts rather than when a record arrives.
    std::optional<Failure> Open(const CivilTime& day);

    // Writes `line` stamped with `stamp` to the file of the stamp's day.
    std::optional<Failure> Append(const CivilTime& stamp, std::string_view line);

    // Flushes what was written since the last sync to the disk (the FileSync given).
    std::optional<Failure> Sync();
    bool HasUnsynced() const { return unsynced_; }

    // The day files' paths with the date left open: "DIR/NAME_YYYYMMDD.raw".
    std::string PathPattern() const;

    // The path of the file written last; empty before the first record.
    const std::string& CurrentPath() const { return path_; }

    // The path of the file of `day`. Reads nothing that changes, so any thread may ask.
    std::string PathOf(const CivilTime& day) const;

  private:
    std::optional<Failure> OpenDay(const CivilTime& day);
    std::optional<Failure> WriteRecord();

    UniqueFd directory_;
    std::string directoryName_;
    std::string category_;
    FileSync sync_;

    UniqueFd file_;
    CivilTime day_;
    std::string path_;
    off_t size_ = 0;                // where the next record begins
    bool endsWithLineFeed_ = true;  // false: a file left with a line unended (by another writer)
    bool unsynced_ = false;
    std::optional<Failure> failed_;
    std::string record_;  // reused for every record
};

}  // namespace sondrel::recorder
