// The one declaration of a tool's options: each option's names, its value, its help, where its
// value may come from (the command line, a rig file) and how a shell completes it. The parser's
// set-up, the --help text, the rig file's checks and the bash completion are all made from the
// table (cli/play_options.cpp and cli/record_options.cpp hold the tables); a test holds the
// manual pages and the installed completions to it word for word.
//
// Adding an option is adding one entry to its tool's table: its names, kind, help lines, what a
// rig file may do with it, its completion, and the function that reads its value (or sets the
// flag) into the tool's options. The parser, --help and the rig file take it from there; the
// words written for people follow, held by tests: its term in the manual page's OPTIONS (in the
// table's order), its line in the guide, and the completion the table makes (the test that
// finds the installed one out of date writes the new one beside itself, to be copied over).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace sondrel::cli {

// How bash completes an option's value.
enum class Completion {
    kNothing,    // a value the shell cannot guess (an address, a time)
    kFile,       // a path
    kDirectory,  // a directory
    kWords,      // one of OptionDeclaration::words
};

// One way of writing an option as --help shows it: "--speed=X|max" and the lines that tell it,
// each line as printed after the synopsis' column (a line may begin with blanks of its own).
struct HelpForm {
    std::string synopsis = {};
    std::vector<std::string> lines = {};
};

struct OptionDeclaration {
    enum class Kind { kValued, kFlag, kHelp, kVersion };

    // As CLI11 takes them: "--to", or "--quiet,-q"; the first is the option's name.
    std::string names = {};
    Kind kind = Kind::kValued;
    CommandLine::Repeats repeats = CommandLine::Repeats::kLastWins;
    // Why a rig file may not hold the option, said after its name ("--rig: a rig file names no
    // other rig file"); empty when it may.
    std::string notInRig = {};
    // The option names a rig file, whose lines stand before the command line's.
    bool rigFile = false;
    // Options of one group are one choice: a line (or a rig file) giving two of them is refused.
    std::string oneOf = {};
    // The --help section it is shown in (the tool's usage names the sections), and its forms.
    int section = 0;
    std::vector<HelpForm> help = {};
    Completion completion = Completion::kNothing;
    std::string words = {};  // with kWords: the words offered, separated by blanks

    // "--quiet" of "--quiet,-q".
    std::string Name() const;
    // Every spelling: "--quiet", "-q".
    std::vector<std::string> Spellings() const;
};

// The option set up in `line` as the table says.
void AddOption(CommandLine& line, const OptionDeclaration& option);

// The --help lines of the options of `section`, in table order: each synopsis in a column of
// `column` characters after two blanks (alone on its line when it is wider), then its lines.
std::string HelpLines(const std::vector<const OptionDeclaration*>& table, int section, int column);

// How bash completes the values of the table's options and what else the tool takes.
struct CompletionScript {
    std::string tool;          // "sondrel-play"
    std::string operandsLine;  // what a word that is no option completes to ("_filedir raw"),
                               // empty: options are offered whatever the word begins with
};

// The bash completion script of a tool, as installed in packaging/completions/.
std::string BashCompletion(const std::vector<const OptionDeclaration*>& table,
                           const CompletionScript& script);

// Pointers to each entry's declaration, in order: the form the functions above read.
template <class Table>
std::vector<const OptionDeclaration*> Declarations(const Table& table) {
    std::vector<const OptionDeclaration*> declarations;
    declarations.reserve(table.size());
    for (const auto& entry : table) declarations.push_back(&entry.declared);
    return declarations;
}

}  // namespace sondrel::cli
