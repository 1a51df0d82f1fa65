// The option lists written for people (manual pages, the guides in docs/, shell completions) name
// exactly the options each tool's parser knows, so none of them drifts from the programs; the
// example files installed for the services are read by the real parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cli/import_options.h"
#include "cli/play_options.h"
#include "cli/record_options.h"
#include "tests/cli/help_options.h"
#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

std::string Source(const std::string& relative) {
    return test::ReadFile(std::string(SONDREL_SOURCE_DIR) + "/" + relative);
}

// From the line `heading` up to the next line that begins with `level` (or the end).
std::string Section(const std::string& text, const std::string& heading, const std::string& level) {
    const std::size_t start = text.find("\n" + heading + "\n");
    if (start == std::string::npos) return {};
    const std::size_t end = text.find("\n" + level, start + heading.size() + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The text without its markup (scdoc's *bold*, Markdown's `code`), so each option begins a word.
std::string Plain(std::string text) {
    std::ranges::replace(text, '*', ' ');
    std::ranges::replace(text, '`', ' ');
    return text;
}

// The words a bash completion offers: those of its "compgen -W '...'" lists.
std::string OfferedWords(const std::string& completion) {
    std::string words;
    const std::string list = "compgen -W '";
    for (std::size_t at = completion.find(list); at != std::string::npos;
         at = completion.find(list, at + 1)) {
        const std::size_t begin = at + list.size();
        words += completion.substr(begin, completion.find('\'', begin) - begin) + " ";
    }
    return words;
}

std::set<std::string> AsSet(const std::vector<std::string>& names) {
    return {names.begin(), names.end()};
}

struct Tool {
    std::string name;
    std::set<std::string> known;
    std::vector<std::string> guides;  // the pages of docs/ that tell the tool's use
};

std::vector<Tool> Tools() {
    return {
        {"sondrel-play",
         AsSet(play::PlayOptionNames()),
         {"docs/sondrel-play.md", "docs/nmea.md", "docs/rigs.md", "docs/logs.md"}},
        {"sondrel-record", AsSet(cli::RecordOptionNames()), {"docs/recorder.md"}},
        {"sondrel-import", AsSet(import::ImportOptionNames()), {"docs/logs.md"}},
    };
}

// sondrel-play's and sondrel-record's help texts are held to their parsers beside their option
// tests; sondrel-import's is held here.
TEST(DocumentedOptions, TheImportersHelpNamesExactlyItsOptions) {
    EXPECT_EQ(test::OptionsNamedIn(import::ImportUsage()), AsSet(import::ImportOptionNames()));
}

TEST(DocumentedOptions, EachManualPageListsExactlyTheToolsOptions) {
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        const std::string options =
            Section(Source("docs/man/" + tool.name + ".1.scd"), "# OPTIONS", "# ");
        ASSERT_FALSE(options.empty()) << "no OPTIONS section";
        EXPECT_EQ(test::OptionsNamedIn(Plain(options)), tool.known);
    }
}

TEST(DocumentedOptions, EachCompletionOffersExactlyTheToolsOptions) {
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        const std::string completion = Source("packaging/completions/" + tool.name);
        EXPECT_EQ(test::OptionsNamedIn(OfferedWords(completion)), tool.known);
    }
}

// The guides also hold shell examples (mkdir -p, an unknown option's message), so only this way
// round: every option is told there.
TEST(DocumentedOptions, TheGuidesNameEveryOptionOfEachTool) {
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        std::string guides;
        for (const std::string& page : tool.guides) {
            const std::string text = Source(page);
            ASSERT_FALSE(text.empty()) << "no page " << page;
            guides += text;
        }
        const std::set<std::string> named = test::OptionsNamedIn(Plain(guides));
        for (const std::string& option : tool.known) {
            EXPECT_TRUE(named.contains(option)) << option << " is missing from the guides";
        }
    }
}

TEST(DocumentedOptions, TheDialogsPageNamesEveryDocumentedSetting) {
    // The configuration table of the recordings' page: "| `NAME` | meaning |".
    const std::string table = Section(Source("docs/recordings.md"), "## Configuration", "## ");
    std::set<std::string> settings;
    for (std::size_t at = table.find("\n| `"); at != std::string::npos;
         at = table.find("\n| `", at + 1)) {
        const std::size_t begin = at + 4;
        settings.insert(table.substr(begin, table.find('`', begin) - begin));
    }
    ASSERT_GE(settings.size(), 4u);
    const std::string environment =
        Section(Source("docs/man/Sondrel.1.scd"), "# ENVIRONMENT", "# ");
    for (std::string setting : settings) {
        // SONDREL_COMn is written *SONDREL_COM*_n_ on the page.
        if (setting.ends_with("COMn")) setting = "SONDREL_COM*_n_";
        EXPECT_NE(environment.find("*" + setting), std::string::npos)
            << setting << " is missing from Sondrel(1) ENVIRONMENT";
    }
}

TEST(DocumentedOptions, TheExampleRigAndRecordFilesAreReadWithoutFault) {
    const std::string examples = std::string(SONDREL_SOURCE_DIR) + "/packaging/examples/";
    const play::OptionsRead rig = play::ReadPlayOptions({"--rig", examples + "bridge.rig"});
    EXPECT_EQ(rig.error, "");
    EXPECT_EQ(rig.options.routes.size(), 3u);
    EXPECT_TRUE(rig.options.launchArgument.has_value());

    const std::string record = examples + "gyro.record";
    const auto recorded = cli::ParseRecordOptions({"--rig", record});
    ASSERT_TRUE(recorded.Ok()) << recorded.Fault().reason;
    EXPECT_EQ(recorded.Value().category, "GYRO");
    EXPECT_EQ(recorded.Value().baud, 4800);
}

}  // namespace
}  // namespace sondrel
