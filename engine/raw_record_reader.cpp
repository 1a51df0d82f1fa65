#include "engine/raw_record_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <string_view>

#include "engine/raw_record_columns.h"
#include "engine/record_scan.h"

namespace sondrel {
namespace {

// Days in the year before the first day of each month; index 0 stands for a missing month.
constexpr std::array<std::int32_t, 13> kDaysInYear = {0,   0,   31,  59,  90,  120, 151,
                                                      181, 212, 243, 273, 304, 334};
constexpr std::array<std::int32_t, 13> kLeapDaysInYear = {0,   0,   31,  60,  91,  121, 152,
                                                          182, 213, 244, 274, 305, 335};

}  // namespace

std::int32_t DayOfYear(std::int32_t year, std::int32_t month, std::int32_t day) {
    const bool leap = year % 4 == 0;
    const std::size_t index = (month >= 0 && month <= 12) ? static_cast<std::size_t>(month) : 0;
    // Wraps as the recorder's 32-bit arithmetic did, instead of overflowing.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>((leap ? kLeapDaysInYear : kDaysInYear)[index]) +
        static_cast<std::uint32_t>(day));
}

RawRecordReader::RawRecordReader() = default;
RawRecordReader::~RawRecordReader() = default;

RawFileOpen OpenRawFile(const std::string& path, UniqueFd& file, std::uint64_t& size) {
    if (path.empty()) return RawFileOpen::kCannotOpen;

    // Non-blocking, so that a FIFO under a RAW name cannot hold the worker in open() waiting for
    // a writer; Exit would wait for that worker for good.
    UniqueFd opening(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat entry {};
    // The size test comes first: an existing empty file is "empty" even when it cannot be read.
    if (::stat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) && entry.st_size == 0) {
        return RawFileOpen::kEmpty;
    }
    // Only a regular file is a RAW file: a directory, a FIFO or a device (one that yields bytes
    // without end, such as /dev/zero) would keep a worker reading or waiting past Stop.
    struct stat opened {};
    if (!opening.Valid() || ::fstat(opening.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return RawFileOpen::kCannotOpen;
    }
    const int flags = ::fcntl(opening.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(opening.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return RawFileOpen::kCannotOpen;
    }
    size = static_cast<std::uint64_t>(opened.st_size);
    file = std::move(opening);
    return RawFileOpen::kOpened;
}

bool ScanRecordTime(std::string_view text, RecordTime& time) {
    ScanFields(text.substr(0, kRecordDateLength),
               {{2, &time.month}, {2, &time.day}, {4, &time.year}}, "//");
    const std::string_view clock =
        text.size() > kRecordTimeColumn
            ? text.substr(kRecordTimeColumn, kRecordTimeEnd - kRecordTimeColumn)
            : "";
    const int scanned = ScanFields(
        clock, {{2, &time.hour}, {2, &time.minute}, {2, &time.second}, {3, &time.millisecond}},
        "::.");
    time.dayOfYear = DayOfYear(time.year, time.month, time.day);
    return scanned == 4;
}

RawFileOpen OpenRecordFile(const std::string& path, std::unique_ptr<RawTextStream>& file,
                           std::uint64_t& size) {
    file.reset();
    UniqueFd opened;
    const RawFileOpen result = OpenRawFile(path, opened, size);
    if (result == RawFileOpen::kOpened) file = std::make_unique<RawTextStream>(std::move(opened));
    return result;
}

RawFileOpen RawRecordReader::Open(const std::string& path) {
    return OpenRecordFile(path, file_, size_);
}

std::optional<RawRecord> RawRecordReader::Next() {
    if (!file_) return std::nullopt;
    std::string line;
    if (!file_->ReadPiece(kRawPieceLength, line)) return std::nullopt;
    return ReadRawPiece(std::move(line), time_);
}

RawRecord ReadRawPiece(std::string line, RecordTime& time) {
    ScanRecordTime(line, time);

    line.erase(0, kRecordLineColumn);
    return RawRecord{time, std::move(line)};
}

bool RawRecordReader::SeekTo(std::uint64_t offset, const RecordTime& carried) {
    if (!file_) return false;
    time_ = carried;
    return file_->Seek(offset);
}

void RawRecordReader::Close() {
    file_.reset();
}

}  // namespace sondrel
