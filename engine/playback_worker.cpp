#include "engine/playback_worker.h"

#include <limits>
#include <string>

#include "engine/pacing.h"
#include "engine/raw_record_reader.h"

namespace sondrel {
namespace {

constexpr int kExitCode = 1;
// A chain whose files yield no record at all would otherwise reopen them without pause.
constexpr auto kIdlePassPause = std::chrono::seconds(1);

std::string FileAt(const RawFileIndex& files, std::int32_t key) {
    const auto found = files.find(key);
    return found == files.end() ? std::string() : found->second;
}

// One payload under the lock shared by every copy of the program, held for this write only.
bool GuardedWrite(WriteLock& lock, SerialPort* port, const std::string& payload,
                  const StopSignal& stop) {
    if (!lock.LockUnlessStopped(stop)) return false;
    const bool sent = port != nullptr && port->Write(payload, stop);
    lock.unlock();
    return sent;
}

}  // namespace

int PlaybackThreadProc(std::int32_t startKey, const PlaybackContext& context, SerialPort* port,
                       const StopSignal& stop) {
    std::int32_t iIndex = startKey;
    CUtility reader;
    RecordPacer pacer;
    DueTimeSchedule schedule;
    PacingClock& clock = context.clock;

    const std::string startName = FileAt(context.files, startKey);
    const std::string sensor_name = startName.substr(0, startName.find('_'));
    bool sentThisPass = false;

    while (!stop.Raised()) {
        const std::string strFileName = FileAt(context.files, iIndex);
        const int opened = reader.OpenRawFile(strFileName);
        if (opened != 1) {
            const std::string strMsg = opened == 0 ? "Cannot open this file " + strFileName
                                                   : "ERROR! File " + strFileName + " is empty!";
            context.ui.ShowWorkerMessage(strMsg, stop);
            return kExitCode;
        }

        int recordCounter = 0;
        for (int read = reader.ReadRawRecord(); read == 1; read = reader.ReadRawRecord()) {
            const std::int64_t waitMs = pacer.WaitBefore(
                context.pollInterval.load(std::memory_order_relaxed), recordCounter == 0,
                RecordTimeMs(reader.m_nDayOfYear, reader.m_nHour, reader.m_nMinute,
                             reader.m_nSecond, reader.m_nMillisecond));
            const auto due = schedule.Next(clock.Now(), std::chrono::milliseconds(waitMs));
            if (!clock.SleepUntil(due, stop)) return kExitCode;
            ++recordCounter;

            const std::string strRecord = reader.m_strRecord;
            context.ui.AppendCurrentData(strRecord, stop);
            if (stop.Raised()) return kExitCode;
            if (!GuardedWrite(context.writeLock, port, strRecord, stop)) return kExitCode;
            sentThisPass = true;
            if (context.ui.CurrentDataCount(stop) > kCurrentDataEntries) {
                context.ui.RemoveOldestCurrentData(stop);
            }
        }
        reader.CloseRawFile();

        const bool last = iIndex == std::numeric_limits<std::int32_t>::max();
        iIndex = last ? startKey : iIndex + 1;
        const auto next = context.files.find(iIndex);
        if (last || next == context.files.end() || !next->second.starts_with(sensor_name)) {
            iIndex = startKey;
            if (!sentThisPass && !clock.SleepUntil(clock.Now() + kIdlePassPause, stop)) {
                return kExitCode;
            }
            sentThisPass = false;
        }
    }
    return kExitCode;
}

}  // namespace sondrel
