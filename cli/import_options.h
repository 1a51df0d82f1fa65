// sondrel-import's command line: the logs to import, where to, and their form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/log_form.h"
#include "platform/outcome.h"

namespace sondrel::import {

struct ImportOptions {
    std::vector<std::string> files;
    std::optional<std::string> into;  // --into; none: $ZYLSHIP/SondrelData/
    std::optional<LogForm> format;    // --format; none: auto
    LogReading reading;               // --stamp-zone
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct ImportOptionsRead {
    ImportOptions options;
    std::string error;  // empty, or one sentence naming the option or argument at fault
};

ImportOptionsRead ReadImportOptions(const std::vector<std::string>& arguments);

// Every spelling of every option the command line knows.
std::vector<std::string> ImportOptionNames();

// The text --help prints.
std::string ImportUsage();

// The data directory of `dataRoot` (ZYLSHIP), or why there is none.
Outcome<std::string> DefaultImportDirectory(const std::optional<std::string>& dataRoot);

}  // namespace sondrel::import
