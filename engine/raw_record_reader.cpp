#include "engine/raw_record_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <string_view>

#include "platform/environment.h"
#include "engine/record_scan.h"

namespace sondrel {
namespace {

// One read takes at most this many characters; a longer line continues as a record of its own.
constexpr std::size_t kPieceLength = 254;
constexpr std::size_t kPayloadColumn = 24;
constexpr std::size_t kTimeColumn = 11;
constexpr std::size_t kTimeEnd = 23;
constexpr std::size_t kDateLength = 10;

// Days in the year before the first day of each month; index 0 stands for a missing month.
constexpr std::array<std::int32_t, 13> kDaysInYear = {0,   0,   31,  59,  90,  120, 151,
                                                      181, 212, 243, 273, 304, 334};
constexpr std::array<std::int32_t, 13> kLeapDaysInYear = {0,   0,   31,  60,  91,  121, 152,
                                                          182, 213, 244, 274, 305, 335};

}  // namespace

CUtility::CUtility() = default;
CUtility::~CUtility() = default;

std::string CUtility::RawFilePath(const std::string& fileName) {
    return env::Get("ZYLShip").value_or("") + "SondrelData/" + fileName;
}

int CUtility::OpenRawFile(const std::string& fileName) {
    m_pRawFile.reset();
    if (fileName.empty()) return 0;
    const std::string path = RawFilePath(fileName);

    // Non-blocking, so that a FIFO under a RAW name cannot hold the worker in open() waiting for
    // a writer; Exit would wait for that worker for good.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat entry {};
    // The size test comes first: an existing empty file is "empty" even when it cannot be read.
    if (::stat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) && entry.st_size == 0) {
        return -1;
    }
    // Only a regular file is a RAW file: a directory, a FIFO or a device (one that yields bytes
    // without end, such as /dev/zero) would keep a worker reading or waiting past Stop.
    struct stat opened {};
    if (!file.Valid() || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return 0;
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return 0;
    m_pRawFile = std::make_unique<RawTextStream>(std::move(file));
    return 1;
}

int CUtility::ReadRawRecord() {
    if (!m_pRawFile) return 0;
    std::string line;
    if (!m_pRawFile->ReadPiece(kPieceLength, line)) return 0;
    m_strRecord = line;

    const std::string_view text(line);
    ScanFields(text.substr(0, kDateLength), {{2, &m_nMonth}, {2, &m_nDay}, {4, &m_nYear}}, "//");
    const std::string_view time =
        text.size() > kTimeColumn ? text.substr(kTimeColumn, kTimeEnd - kTimeColumn) : "";
    ScanFields(time, {{2, &m_nHour}, {2, &m_nMinute}, {2, &m_nSecond}, {3, &m_nMillisecond}},
               "::.");
    ComputeDayOfYear();

    m_strRecord.erase(0, kPayloadColumn);
    return 1;
}

int CUtility::CloseRawFile() {
    m_pRawFile.reset();
    return 1;
}

int CUtility::ComputeDayOfYear() {
    const bool leap = m_nYear % 4 == 0;
    // A month no table knows (a malformed line) is taken as month 0 rather than read past them.
    const std::size_t month =
        (m_nMonth >= 0 && m_nMonth <= 12) ? static_cast<std::size_t>(m_nMonth) : 0;
    m_nDayOfYear = (leap ? kLeapDaysInYear : kDaysInYear)[month] + m_nDay;
    return 1;
}

}  // namespace sondrel
