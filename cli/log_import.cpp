/*
 * Copies the records of a log into one hidden file per sentence category and gives those files
 * their names only when the whole log has been read. ImportLog checks the path and the form, then
 * turns each line into a stamped record and buffers it in the Output that Outputs hands out for
 * its category. Once the reader runs out, a pass over the targets looks for names already taken,
 * and a second pass flushes, syncs and links each file. A return before Keep() lets the destructor
 * of Outputs remove what was made. ImportNotes words the counters afterwards.
 */
#include "cli/log_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "engine/log_sample.h"
#include "engine/raw_record_columns.h"
#include "platform/unique_fd.h"
#include "recorder/record_stamp.h"

namespace sondrel::import {
namespace {

// Reports progress after every this many bytes.
constexpr std::uint64_t kProgressStep = 1 << 20;
// The category of lines in a log that holds no sentence at all.
constexpr char kNoSentenceCategory[] = "LOG";
// The most lines without a sentence held back for the category of the first sentence.
constexpr std::size_t kLongestHomeless = 10000;

Failure Refused(const std::string& what, const std::string& why) {
    return Failure{0, what + ": " + why};
}

// Fills the result by position, so the values must stay in the order in which CivilTime declares
// its members.
recorder::CivilTime Civil(const RecordTime& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second, time.millisecond};
}

// "YYYYMMDD" of a record's date.
std::string DayOf(const RecordTime& time) {
    return recorder::DayStamp(Civil(time));
}

std::string FormWord(LogForm form) {
    switch (form) {
        case LogForm::kStamped:
            return "stamped";
        case LogForm::kTagged:
            return "tag-block";
        case LogForm::kNmea:
            return "NMEA 0183";
        case LogForm::kRaw:
            break;
    }
    return "RAW";
}

// One category's records on their way: a hidden file in the directory, linked to its name at
// the end.
struct Output {
    std::string category;
    std::string hiddenPath;
    UniqueFd file;
    std::string pending;
    std::uint64_t records = 0;
};

// Goes on until the whole buffer is out, since write() may accept only part of it; the buffer is
// cleared only then.
std::optional<Failure> Flush(Output& output) {
    std::size_t done = 0;
    while (done < output.pending.size()) {
        const ssize_t n =
            ::write(output.file.Get(), output.pending.data() + done, output.pending.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as a full disk; going round again on 0 could loop for
        // ever.
        if (n <= 0)
            return SystemFailure(n < 0 ? errno : ENOSPC, "cannot write " + output.hiddenPath);
        done += static_cast<std::size_t>(n);
    }
    output.pending.clear();
    return std::nullopt;
}

// Removes the hidden files on every way out; the ones linked to their names stay only when
// Keep() was called.
class Outputs {
  public:
    explicit Outputs(std::string directory) : directory_(std::move(directory)) {}
    ~Outputs() {
        // The hidden name goes even after a successful import: link() gave the same file a second
        // name, and its data stays as long as that one does.
        for (auto& [category, output] : outputs_) ::unlink(output.hiddenPath.c_str());
        if (!kept_) {
            for (const std::string& path : linked_) ::unlink(path.c_str());
        }
    }
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // Makes a category's file the first time it is asked for. The pointer stays good while further
    // categories are added, because a std::map does not move its elements.
    Outcome<Output*> For(const std::string& category) {
        const auto found = outputs_.find(category);
        if (found != outputs_.end()) return &found->second;
        // mkostemp() writes the name it chose over the X's, so the string must be writable. The
        // file lies in the target directory because link() cannot reach across file systems.
        std::string path = directory_ + ".sondrel-import-XXXXXX";
        const int descriptor = ::mkostemp(path.data(), O_CLOEXEC);
        if (descriptor < 0) return SystemFailure(errno, "cannot write in " + directory_);
        UniqueFd file(descriptor);
        // As the recorder makes its files: readable by all, the umask aside.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(file.Get(), 0644 & ~mask);
        // The entry is added only once the file exists, so a failed creation leaves no category
        // without a file behind it.
        Output& output = outputs_[category];
        output.category = category;
        output.hiddenPath = std::move(path);
        output.file = std::move(file);
        return &output;
    }

    std::map<std::string, Output>& All() { return outputs_; }
    void Linked(std::string path) { linked_.push_back(std::move(path)); }
    void Keep() { kept_ = true; }

  private:
    std::string directory_;
    std::map<std::string, Output> outputs_;
    std::vector<std::string> linked_;
    bool kept_ = false;
};

}  // namespace

Outcome<Imported> ImportLog(const std::string& path, const std::string& directory,
                            std::optional<LogForm> form, const LogReading& reading,
                            const Progress& progress) {
    struct stat entry {};
    if (::stat(path.c_str(), &entry) != 0) return SystemFailure(errno, path);
    if (S_ISDIR(entry.st_mode)) return Refused(path, "a directory, not a log");
    if (!S_ISREG(entry.st_mode)) return Refused(path, "not a regular file");
    if (entry.st_size == 0) return Refused(path, "empty file, nothing to import");
    const auto sample = SampleLog(path);
    if (!sample) return SystemFailure(errno, path);
    if (sample->binary) return Refused(path, "a binary file, not a log");
    const LogForm found = form.value_or(sample->form);
    // Past this check the form used is the one the sample showed, whether it was asked for or not.
    if (form && *form != sample->form) {
        return Refused(path, "its first lines are " + std::string(LogFormName(sample->form)) +
                                 ", not " + std::string(LogFormName(*form)));
    }
    if (found == LogForm::kRaw) return Refused(path, "already a RAW recording, nothing to import");

    LogRecordReader reader(found, reading);
    if (reader.Open(path) != RawFileOpen::kOpened) return SystemFailure(errno, path);
    Imported imported;
    imported.form = found;
    Outputs outputs(directory);
    std::optional<RecordTime> first;
    std::string category;  // of the line before
    std::uint64_t lines = 0;
    std::uint64_t reported = 0;
    // Records of lines that hold no sentence, before the first that does.
    std::vector<std::string> homeless;
    // Gathers records so that many share one write(). Records of 80 bytes, for example, go out at
    // the 820th, when 65600 bytes pass the limit of 65536.
    const auto add = [&](Output& output, const std::string& record) -> std::optional<Failure> {
        output.pending += record;
        ++output.records;
        if (output.pending.size() >= 64 * 1024) return Flush(output);
        return std::nullopt;
    };
    while (auto record = reader.Next()) {
        ++lines;
        // The first record dates every output, so a log that begins at 23:59 on 2024-03-01 and
        // runs past midnight still ends up in files stamped 20240301.
        if (!first) first = record->time;
        const std::string_view payload = record->payload;
        // The line is counted here and still written whole below. The old value of tooLong is 0
        // only once, so firstTooLong keeps the first such line, counted from 1.
        if (kRecordLineColumn + payload.size() > kRawPieceLength) {
            if (imported.tooLong++ == 0) imported.firstTooLong = lines;
        }
        std::string text;
        recorder::AppendStamp(text, Civil(record->time));
        text += payload;
        if (text.back() != '\n') text += '\n';
        // The talker is kept from line to line, so a line without a sentence takes the category of
        // the last one that had one.
        if (const auto clock = ReadSentenceClock(WithoutTagBlock(payload))) {
            category = clock->talker;
        }
        // Empty only until a sentence turns up or the limit is reached. With 12000 lines and no
        // sentence, the first 9999 are held, the 10000th sets the category to "LOG" and has all
        // 10000 written, and the last 2000 go straight to that file.
        if (category.empty()) {
            homeless.push_back(std::move(text));
            // A log whose first many lines hold no sentence is not held in memory whole.
            if (homeless.size() < kLongestHomeless) continue;
            category = kNoSentenceCategory;
            // The text was moved into homeless just above, and a moved-from string may hold
            // anything; clearing it keeps the test below from writing this line twice.
            text.clear();
        }
        auto output = outputs.For(category);
        if (!output) return output.Fault();
        for (const std::string& early : homeless) {
            if (auto failure = add(*output.Value(), early)) return *failure;
        }
        homeless.clear();
        if (!text.empty()) {
            if (auto failure = add(*output.Value(), text)) return *failure;
        }
        if (progress && reader.Position() - reported >= kProgressStep) {
            reported = reader.Position();
            progress(reported, reader.Size());
        }
    }
    // Lines are still held here when the log ended before the limit without a single sentence.
    if (!homeless.empty()) {
        auto output = outputs.For(kNoSentenceCategory);
        if (!output) return output.Fault();
        for (const std::string& early : homeless) {
            if (auto failure = add(*output.Value(), early)) return *failure;
        }
    }
    // Must come before the day is taken from the first record: a file with bytes in it may still
    // give no record.
    if (!first) return Refused(path, "no lines to import");
    if (progress) progress(reader.Size(), reader.Size());
    imported.counts = reader.Counts();

    const std::string day = DayOf(*first);
    // All names are tried before the first link, so a taken one is normally found while no output
    // has its name yet.
    for (auto& [name, output] : outputs.All()) {
        const std::string target = directory + name + "_" + day + ".raw";
        if (::access(target.c_str(), F_OK) == 0 || errno != ENOENT) {
            return Refused(target, "exists already, not overwritten (" + path + " not imported)");
        }
    }
    for (auto& [name, output] : outputs.All()) {
        if (auto failure = Flush(output)) return *failure;
        // Synced before it is linked, so a file's contents are handed to the disk before its final
        // name appears.
        if (::fsync(output.file.Get()) != 0) {
            return SystemFailure(errno, "cannot write " + output.hiddenPath);
        }
        const std::string target = directory + name + "_" + day + ".raw";
        // link() never replaces a name that exists, so a file made meanwhile is kept as well.
        if (::link(output.hiddenPath.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) {
                return Refused(target,
                               "exists already, not overwritten (" + path + " not imported)");
            }
            return SystemFailure(errno, "cannot make " + target);
        }
        // Noted at once, so that a failure in a later category also removes this file. Were it
        // noted after the loop, half an import would stay behind.
        outputs.Linked(target);
        imported.files.push_back({target, output.records});
    }
    outputs.Keep();
    return imported;
}

// Gives one note for each kind of finding that occurred, in a fixed order, and an empty list when
// there is nothing to tell.
std::vector<std::string> ImportNotes(const std::string& path, const Imported& imported) {
    std::vector<std::string> notes;
    const auto inAll = [](std::uint64_t count) {
        return count == 1 ? std::string("the only one")
                          : std::to_string(count) + " such lines in all";
    };
    const LogLineCounts& counts = imported.counts;
    const auto where = [&path](std::uint64_t line) { return path + ":" + std::to_string(line); };
    if (counts.notOfForm > 0) {
        notes.push_back(where(counts.firstNotOfForm) + ": not " +
                        (imported.form == LogForm::kNmea ? "an " : "a ") + FormWord(imported.form) +
                        " line (" + inAll(counts.notOfForm) +
                        "); written with the time given to it");
    }
    if (counts.givenTime > 0) {
        notes.push_back(where(counts.firstGivenTime) + ": no time of its own (" +
                        inAll(counts.givenTime) +
                        "); each was given the time of the line before it, or "
                        "one between the times around it (see sondrel-play(1), LOG FORMS)");
    }
    if (counts.noTime > 0) {
        notes.push_back(path + ": " + std::to_string(counts.noTime) +
                        " lines with no time found anywhere near them; written at "
                        "1970-01-01 00:00:00.000");
    }
    if (counts.undated) {
        notes.push_back(path +
                        ": no RMC or ZDA date in the log; its times of day are dated "
                        "from 1970-01-01");
    }
    if (imported.tooLong > 0) {
        notes.push_back(where(imported.firstTooLong) + ": longer than a RAW record holds (" +
                        inAll(imported.tooLong) + "); written whole, played in pieces");
    }
    return notes;
}

}  // namespace sondrel::import
