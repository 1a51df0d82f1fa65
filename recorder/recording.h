// One recording: bytes from a source, cut into lines, stamped and written to the day files.
//
// Run opens the source and then the file of the day (so a second recorder of the category is
// refused at its start), and reports "recording <where> into <path pattern>". The thread that
// calls Run reads and stamps: it waits in poll() on the source and on a stop descriptor (for the
// command-line tool, the descriptor its SIGINT and SIGTERM arrive on), never busy-waits, and
// never waits for the disk: its records go to a writing thread of their own
// (RecordWritingThread), which writes and syncs them, so a slow sync cannot make a stamp late.
// It ends when:
//   - the stop descriptor becomes readable: what had arrived by then is read and recorded, the
//     line in progress (if it has any bytes) is written as a record of its own, every record
//     handed to the writing thread is written, the file is synced, and Run returns no failure;
//   - a record cannot be written or synced (a full disk, a write error), or the source cannot
//     be opened at the start: Run returns that failure. Records written before stay whole. A
//     source that may come up later (Source::AwaitedAtStart, a TCP server) is not a failure
//     when it is not there at the start: that is reported once ("<where> is not there:
//     <cause>; waiting for it") and it is opened again as a lost source is.
//
// A source lost while recording is reported once ("<where> lost: <cause>"), its line in
// progress recorded, and it is opened again about once a second until that works, which is
// reported too ("<where> back"). The file is synced at least once a second while records
// arrive, and whenever the source is lost.
//
// Each line received is a record (LineAssembler says where lines end); a message source's
// message (a UDP datagram) also ends the line it holds, so a datagram without a line end is a
// record of its own. A line longer than the assembler holds is recorded as several records, and
// the first time that happens it is reported with the stamp and file of the record cut.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/thread_scheduling.h"
#include "recorder/line_assembler.h"
#include "recorder/raw_file_writer.h"
#include "recorder/reading_role.h"
#include "recorder/record_batch.h"
#include "recorder/record_stamp.h"
#include "recorder/record_writing_thread.h"
#include "recorder/source.h"
#include "recorder/wall_clock.h"

namespace sondrel::recorder {

class Recording {
  public:
    using Report = std::function<void(const std::string& message)>;
    using Clock = std::chrono::steady_clock;

    struct Settings {
        Clock::duration syncInterval = std::chrono::seconds(1);
        Clock::duration reopenInterval = std::chrono::seconds(1);
        // How many bytes of lines may wait for the disk before reading waits for it.
        std::size_t queueCapacity = RecordWritingThread::Settings{}.capacity;
        // The reading thread's scheduling (ReadingRole); null leaves the thread as it is.
        ThreadScheduling* scheduling = nullptr;
    };

    // `writer` is used by the writing thread while Run runs (Settings: how); `report` is
    // called on the thread that calls Run and, to say that the disk caught up with the line,
    // on the writing thread: it must be safe to call from both at once.
    Recording(Source& source, RawFileWriter& writer, const WallClock& clock, TimeZone zone,
              Report report, Settings settings);
    Recording(Source& source, RawFileWriter& writer, const WallClock& clock, TimeZone zone,
              Report report)
        : Recording(source, writer, clock, zone, std::move(report), Settings{}) {}

    std::optional<Failure> Run(int stopDescriptor);

  private:
    std::optional<Failure> Record(int stopDescriptor);
    // Reads and stamps until the source is idle or lost, or `byteBudget` bytes are taken, and
    // hands the records to the writing thread. False when writing has failed.
    bool TakeInput(std::size_t byteBudget, bool hungUp);
    bool RecordLine(std::string_view line, LineAssembler::TimePoint firstByte, bool cut);
    // Hands the line in progress, if any, to RecordLine.
    void EndLine();
    // Reports the source lost, records its line in progress and has it all synced; false when
    // writing has failed.
    bool Lose(const std::string& cause);
    void TryReopen(int stopDescriptor);

    Source& source_;
    RawFileWriter& writer_;
    const WallClock& clock_;
    Stamper stamper_;
    Report report_;
    Settings settings_;

    LineAssembler lines_;
    RecordBatch stamped_;  // this turn's records, for the writing thread
    // Made for each Run, on its thread.
    std::optional<RecordWritingThread> writing_;
    std::optional<ReadingRole> role_;
    bool up_ = false;
    bool cutReported_ = false;
    Clock::time_point reopenAt_{};
};

}  // namespace sondrel::recorder
