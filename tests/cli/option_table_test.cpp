// Each tool's option table (cli/option_table.h) against what is made from it and what is written
// beside it: the parser knows exactly the table's options, --help shows each of them, the
// installed bash completion is the one the table makes, word for word, and the manual page's
// OPTIONS list the table's synopses, word for word and in its order. Adding an option to a
// table without its page fails here.
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cli/play_options.h"
#include "cli/record_options.h"
#include "tests/support/temp_dir.h"

namespace sondrel::cli {
namespace {

std::string Source(const std::string& relative) {
    return test::ReadFile(std::string(SONDREL_SOURCE_DIR) + "/" + relative);
}

struct Tool {
    std::string name;
    std::vector<const OptionDeclaration*> table;
    std::vector<std::string> known;  // every spelling the parser takes
    std::string help;
    std::string completion;  // what the table makes
};

std::vector<Tool> Tools() {
    return {
        {"sondrel-play", play::PlayOptionTable(), play::PlayOptionNames(), play::PlayUsage(),
         play::PlayCompletion()},
        {"sondrel-record", RecordOptionTable(), RecordOptionNames(), RecordHelp(),
         RecordCompletion()},
    };
}

// The lines of the manual page's OPTIONS section that name an option ("*--to* _ADDRESS_"),
// without scdoc's markup: "--to ADDRESS".
std::vector<std::string> ManualSynopses(const std::string& page) {
    const std::size_t start = page.find("\n# OPTIONS\n");
    const std::size_t end = page.find("\n# ", start + 1);
    if (start == std::string::npos) return {};
    std::vector<std::string> synopses;
    std::size_t at = start;
    while ((at = page.find("\n*-", at)) != std::string::npos && at < end) {
        const std::size_t lineEnd = page.find('\n', at + 1);
        const std::string line = page.substr(at + 1, lineEnd - at - 1);
        std::string plain;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                plain += line[++i];
            } else if (line[i] != '*' && line[i] != '_') {
                plain += line[i];
            }
        }
        synopses.push_back(plain);
        at = lineEnd;
    }
    return synopses;
}

TEST(OptionTable, TheParserKnowsExactlyTheTablesOptions) {
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        std::vector<std::string> spellings;
        for (const OptionDeclaration* option : tool.table) {
            std::ranges::copy(option->Spellings(), std::back_inserter(spellings));
        }
        EXPECT_EQ(std::set<std::string>(spellings.begin(), spellings.end()),
                  std::set<std::string>(tool.known.begin(), tool.known.end()));
        // Each option once.
        EXPECT_EQ(std::set<std::string>(spellings.begin(), spellings.end()).size(),
                  spellings.size());
    }
}

TEST(OptionTable, HelpShowsEveryFormOfEveryOption) {
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        for (const OptionDeclaration* option : tool.table) {
            ASSERT_FALSE(option->help.empty()) << option->names;
            for (const HelpForm& form : option->help) {
                const std::string head = "\n  " + form.synopsis;
                EXPECT_TRUE(tool.help.find(head + " ") != std::string::npos ||
                            tool.help.find(head + "\n") != std::string::npos)
                    << form.synopsis;
                ASSERT_FALSE(form.lines.empty()) << form.synopsis;
                EXPECT_NE(tool.help.find(form.lines.front() + "\n"), std::string::npos);
            }
        }
    }
}

TEST(OptionTable, TheInstalledCompletionIsTheOneTheTableMakes) {
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        const std::string installed = Source("packaging/completions/" + tool.name);
        if (installed != tool.completion) {
            // Written where the test runs, to be copied over the installed one.
            std::ofstream(tool.name + ".bash-completion") << tool.completion;
        }
        EXPECT_EQ(installed, tool.completion)
            << "the table's completion is in " << tool.name << ".bash-completion";
    }
}

TEST(OptionTable, TheManualPageListsTheTablesSynopsesInItsOrder) {
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        std::vector<std::string> synopses;
        for (const OptionDeclaration* option : tool.table) {
            for (const HelpForm& form : option->help) synopses.push_back(form.synopsis);
        }
        EXPECT_EQ(ManualSynopses(Source("docs/man/" + tool.name + ".1.scd")), synopses);
    }
}

// What bash offers with the installed completion, under the real bash-completion (a file name
// is offered as FILES, so that the test does not depend on the directory it runs in).
std::string Complete(const std::string& tool, const std::vector<std::string>& line) {
    const test::TempDir dir;
    const std::string script = dir.Root() + "complete.sh";
    std::string words;
    for (const std::string& word : line) words += " '" + word + "'";
    std::string function = "_" + tool;
    std::ranges::replace(function, '-', '_');
    std::ofstream(script) << "source /usr/share/bash-completion/bash_completion || exit 1\n"
                          << "source '" << SONDREL_SOURCE_DIR << "/packaging/completions/" << tool
                          << "' || exit 1\n"
                          << "_filedir() { COMPREPLY=(FILES); }\n"
                          << "COMP_WORDS=(" << tool << words << "); COMP_CWORD=" << line.size()
                          << "\nCOMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
                          << function << "\n"
                          << "printf '%s\\n' \"${COMPREPLY[@]}\" > '" << dir.Root() << "out'\n";
    if (std::system(("bash '" + script + "'").c_str()) != 0) return "bash failed";
    return test::ReadFile(dir.Root() + "out");
}

TEST(OptionTable, BashOffersTheTablesWords) {
    EXPECT_EQ(Complete("sondrel-play", {"--speed", "m"}), "max\n");
    EXPECT_EQ(Complete("sondrel-play", {"--format", "t"}), "tagged\n");
    EXPECT_EQ(Complete("sondrel-play", {"--rig", ""}), "FILES\n");
    EXPECT_EQ(Complete("sondrel-play", {"--st"}), "--start-at\n--stamp-zone\n--strip-tags\n");
    EXPECT_EQ(Complete("sondrel-play", {"GPS"}), "FILES\n");
    EXPECT_EQ(Complete("sondrel-record", {"--baud", "115"}), "115200\n");
    EXPECT_EQ(Complete("sondrel-record", {"--u"}), "--utc\n");
}

}  // namespace
}  // namespace sondrel::cli
