// ZYL40.CFG: the whole file through the site configuration loader, and each of its lines
// through the line parser.
//
// The parser is checked against a plain reading of its documented rule (blanks at both ends
// off, a comment cut at ";", the name before the first "=" in upper case, the value after it,
// nothing for an empty name or value). The loader is checked against a model of what it should
// leave: the file read as text (CR LF as LF), line by line, a line longer than the limit ending
// the reading quietly, a refused assignment (a zero byte) ending it with one error box and the
// result 0, every accepted one in the environment with the environment layer's case rule.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/support/environment_model.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/loader_harness.h"
#include "routines/message_box_service.h"
#include "routines/site_configuration.h"

namespace sondrel::fuzz {
namespace {

std::optional<SiteAssignment> ReferenceParse(std::string_view line) {
    std::string text(line);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    if (const auto semicolon = text.find(';'); semicolon != std::string::npos) {
        text.resize(semicolon);
    }
    const auto eq = text.find('=');
    if (eq == std::string::npos) return std::nullopt;
    std::string name = text.substr(0, eq);
    std::string value = text.substr(eq + 1);
    if (name.empty() || value.empty()) return std::nullopt;
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return SiteAssignment{name, value};
}

// Applies `file` to `model` as the loader should; the loader's expected result.
int ReferenceLoad(std::string_view file, EnvironmentModel& model) {
    std::string text;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) text += file[i];
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.size() > kSiteConfigurationMaxLine) return 1;
        const std::optional<SiteAssignment> assignment = ReferenceParse(line);
        FUZZ_CHECK(ParseSiteConfigurationLine(line) == assignment);
        if (assignment) {
            const auto zero = [](const std::string& s) {
                return s.find('\0') != std::string::npos;
            };
            if (zero(assignment->name) || zero(assignment->value)) return 0;
            model.Set(assignment->name, assignment->value);
        }
        start = end + 1;
    }
    return 1;
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    using namespace sondrel::fuzz;
    LoaderHarness& harness = TheLoaderHarness();
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    harness.directory.Write(kSiteConfigurationFileName, file);
    harness.boxes->Clear();

    EnvironmentModel model(harness.environment.Entries());
    const int expected = ReferenceLoad(file, model);
    const int result = LoadSiteConfiguration({std::nullopt, harness.directory.Path()});

    FUZZ_CHECK(result == expected);
    const auto shown = harness.boxes->Shown();
    FUZZ_CHECK(shown.size() == (expected == 0 ? 1u : 0u));
    if (expected == 0) FUZZ_CHECK(shown.front().caption == "DWK - File Read Error");
    FUZZ_CHECK(EnvironmentEntries() == model.SortedEntries());
    harness.environment.Restore();
    return 0;
}
