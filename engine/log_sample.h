// A look at a log file's beginning before it plays or is imported: whether it is text at all,
// its form, and the category its sentences make.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log_form.h"

namespace sondrel {

// How much of a file's beginning the text test reads, and how many records the category is
// taken from.
inline constexpr std::size_t kTextTestBytes = 4096;
inline constexpr std::size_t kCategorySampleRecords = 200;

// True when `bytes` is no text: it holds a zero byte, or more than one byte in ten is a control
// character other than tab, line feed, form feed, carriage return and the end-of-file mark 0x1A.
bool LooksBinary(std::string_view bytes);

struct LogSample {
    bool binary = false;
    LogForm form = LogForm::kRaw;
    // The talkers of the first records' sentences (CategoryOfTalkers); empty for none.
    std::string category;
};

// The sample of the file at `path`; none when it cannot be read.
std::optional<LogSample> SampleLog(const std::string& path);

}  // namespace sondrel
