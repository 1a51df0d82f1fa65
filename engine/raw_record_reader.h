// CUtility: the reader of RAW record files, one per playback worker.
//
// A record line holds the date at columns 0-9 (MM/DD/YYYY), the time of day at columns 11-22
// (hh:mm:ss.mmm) and, from column 24 on, the payload that goes to the port unchanged. Nothing is
// validated: the scans assign what they can and every member they do not reach keeps its value
// from the previous record, also across files.
//
// Calling order per file: OpenRawFile; only when it gave 1, ReadRawRecord until it gives 0;
// CloseRawFile. A file still open when the reader is destroyed, or found empty, is released.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/raw_text_stream.h"

namespace sondrel {

class CUtility {
  public:
    CUtility();
    virtual ~CUtility();
    CUtility(const CUtility&) = delete;
    CUtility& operator=(const CUtility&) = delete;

    // 1 open and not empty, 0 cannot be opened (or empty name), -1 the file has size 0.
    int OpenRawFile(const std::string& fileName);
    // 1 when a record was read and split into the members, 0 at the end of the file.
    int ReadRawRecord();
    int CloseRawFile();
    // m_nDayOfYear from m_nYear, m_nMonth, m_nDay (every fourth year a leap year).
    int ComputeDayOfYear();

    // The full path of a RAW file: the data root (ZYLShip) + "SondrelData/" + the file name.
    static std::string RawFilePath(const std::string& fileName);

    std::int32_t m_nYear = 0;
    std::int32_t m_nMonth = 0;
    std::int32_t m_nDay = 0;
    std::int32_t m_nHour = 0;
    std::int32_t m_nMinute = 0;
    std::int32_t m_nSecond = 0;
    std::int32_t m_nMillisecond = 0;
    std::int32_t m_nDayOfYear = 0;
    std::unique_ptr<RawTextStream> m_pRawFile;
    std::string m_strRecord;
};

}  // namespace sondrel
