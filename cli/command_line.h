// What the command-line tools share in reading their arguments: CLI11 parses them, and every
// fault it leaves to the caller is worded here, one way for every tool: "NAME: fault", NAME being
// the option or argument at fault.
//
// A valued option takes its value after "=" or as the next argument; flags take none; "--" ends
// the options. --help (-h) and --version are known to every tool and are answered whatever else
// the line holds.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace sondrel::cli {

class CommandLine {
  public:
    enum class Request { kRun, kHelp, kVersion };
    enum class Repeats { kLastWins, kRefused };

    struct Read {
        Request request = Request::kRun;
        std::string error;  // with kRun: empty, or one sentence naming what is at fault
    };

    CommandLine();
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // `names` as CLI11 takes them: "--to", or "--quiet,-q"; the first is the name looked up.
    void AddValued(const std::string& names, Repeats repeats = Repeats::kLastWins);
    void AddFlag(const std::string& names);
    // The spellings of --help and --version, when a tool's table names them (these are the
    // ones a command line knows until then).
    void NameHelp(const std::string& names);
    void NameVersion(const std::string& names);
    // The arguments that are no option (none accepted unless called).
    void AddOperands();

    Read Parse(const std::vector<std::string>& arguments);

    // The fault of one line of a rig file (cli/rig_file.h: one option with its value, or one
    // operand), found from the options' table without a parse, so that a file of many lines is
    // checked line by line and then parsed once. kHelp or kVersion when the line asks for them.
    Read CheckLine(const std::vector<std::string>& words) const;
    // The first name of the option `word` ("--quiet" for "-q", "--to" for "--to=x"), or empty
    // when no option has that name.
    std::string OptionOf(const std::string& word) const;

    // After Parse: a valued option's values in order, its last (the one that counts), whether a
    // flag was given, the operands.
    std::vector<std::string> Values(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;
    bool Given(const std::string& name) const;
    std::vector<std::string> Operands() const;

    // Every option's spellings ("--quiet", "-q", ...), --help and --version included.
    std::vector<std::string> OptionNames() const;

  private:
    CLI::Option* Find(const std::string& name) const;
    std::string Fault(const std::vector<std::string>& arguments) const;

    std::unique_ptr<CLI::App> app_;
    std::map<std::string, Repeats, std::less<>> valued_;  // by first name
    std::vector<std::string> flags_;
    CLI::Option* help_ = nullptr;
    CLI::Option* version_ = nullptr;
    bool operands_ = false;
    std::vector<std::string> operandValues_;
};

}  // namespace sondrel::cli
