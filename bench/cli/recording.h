// The recording every case plays: NMEA-sized payloads with CR LF endings, 25 ms apart.
#pragma once

#include <string>

namespace sondrel::bench {

// Writes `records` records to `path`; false when the file cannot be written whole.
bool WriteRecording(const std::string& path, int records);

// The bytes one record leaves sondrel-play as: its payload and a LF.
int PlayedRecordBytes();

}  // namespace sondrel::bench
