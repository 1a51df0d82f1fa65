// The command line of sondrel-record, read without I/O so that every fault can be tested.
//
//   sondrel-record --from ADDRESS --category NAME [--dir DIR] [--utc] [--baud N] [--rig FILE]
//
// Each option with a value takes it as the next argument or after "=" (--baud=4800); none may be
// given twice. An option error is one sentence, "NAME: fault", naming the option and the fault.
// --rig FILE reads options from a file (cli/rig_file.h), as sondrel-play does, so that a service
// records from one file; the command line's options replace the file's, and a fault in the file
// is "FILE:LINE: NAME: fault".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"
#include "recorder/record_stamp.h"
#include "recorder/source_address.h"

namespace sondrel::cli {

struct RecordOptions {
    bool help = false;     // --help: nothing else is looked at
    bool version = false;  // --version: nothing else is looked at
    recorder::SourceAddress source;
    std::string category;
    std::optional<std::string> directory;  // none: the data root's SondrelData/
    recorder::TimeZone zone = recorder::TimeZone::kLocal;
    int baud = 9600;
};

// `arguments` without the program name. Reads the rig file that --rig names.
Outcome<RecordOptions> ParseRecordOptions(const std::vector<std::string_view>& arguments);

// Why `category` cannot name a recording, or nothing when it can.
std::optional<std::string> CategoryFault(std::string_view category);

// The directory recordings go to without --dir: "<data root>SondrelData/", the data root being
// the value of ZYLSHIP (given here, read by the caller), which ends with "/".
Outcome<std::string> DefaultRecordDirectory(const std::optional<std::string>& dataRoot);

// Every spelling of every option the command line knows.
std::vector<std::string> RecordOptionNames();

// The text --help prints.
std::string RecordHelp();

// The options' table (cli/option_table.h), and the bash completion made from it.
struct OptionDeclaration;
std::vector<const OptionDeclaration*> RecordOptionTable();
std::string RecordCompletion();

}  // namespace sondrel::cli
