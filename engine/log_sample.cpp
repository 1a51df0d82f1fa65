/*
 * Reads the file twice: first its opening bytes, to tell text from binary, then, for text, its
 * first records through LogRecordReader, to gather the talkers behind the category. A binary file
 * returns early with form and category at their defaults, so look at `binary` before either.
 */
#include "engine/log_sample.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/log_record_reader.h"
#include "platform/retrying_read.h"
#include "platform/unique_fd.h"

namespace sondrel {

bool LooksBinary(std::string_view bytes) {
    std::size_t controls = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) return true;
        const bool allowed =
            byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == 0x1A;
        if ((byte < 0x20 || byte == 0x7F) && !allowed) ++controls;
    }
    // Of 4096 bytes, 410 such controls make it binary (4100 > 4096) and 409 do not. Empty input
    // compares 0 > 0 and so counts as text.
    return controls * 10 > bytes.size();
}

std::optional<LogSample> SampleLog(const std::string& path) {
    LogSample sample;
    {
        const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!file.Valid()) return std::nullopt;
        std::string bytes(kTextTestBytes, '\0');
        const ssize_t n = RetryingRead(file.Get(), bytes.data(), bytes.size());
        if (n < 0) return std::nullopt;
        // A shorter file leaves zero padding in the buffer, and a single zero would make it
        // binary.
        bytes.resize(static_cast<std::size_t>(n));
        sample.binary = LooksBinary(bytes);
        if (sample.binary) return sample;
    }
    LogRecordReader reader;
    if (reader.Open(path) != RawFileOpen::kOpened) return std::nullopt;
    sample.form = reader.Form();
    std::vector<std::string> talkers;
    for (std::size_t i = 0; i < kCategorySampleRecords; ++i) {
        const auto record = reader.Next();
        if (!record) break;
        if (const auto clock = ReadSentenceClock(WithoutTagBlock(record->payload))) {
            talkers.push_back(clock->talker);
        }
    }
    sample.category = CategoryOfTalkers(talkers);
    return sample;
}

}  // namespace sondrel
