// A configuration file's whole contents through the configuration file loader.
//
// Checked against a model of what the loader should leave: the file read as text (CR LF as
// LF) in pieces of at most 131 characters, each piece a line; a piece without "=" skipped; the
// setting the text before the first ";", skipped when empty; NAME=VALUE set and NAME= removed
// with the environment layer's case rule; a setting that cannot be applied (no "=" before the
// comment, an empty name, a zero byte) ending the load with one "File Read Error" box and
// false, the settings before it kept.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/support/environment_model.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/loader_harness.h"
#include "routines/configuration_file.h"
#include "routines/message_box_service.h"

namespace sondrel::fuzz {
namespace {

bool HasZero(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Applies `file` to `model` as the loader should; the loader's expected result.
bool ReferenceLoad(std::string_view file, EnvironmentModel& model) {
    std::string text;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) text += file[i];
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + kConfigurationFilePiece);
        std::size_t next = end;
        if (const std::size_t lf = text.find('\n', start); lf < end) {
            end = lf;
            next = lf + 1;
        }
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = next;
        if (line.find('=') == std::string_view::npos) continue;
        const std::string_view setting = line.substr(0, line.find(';'));
        if (setting.empty()) continue;
        const std::size_t eq = setting.find('=');
        if (eq == std::string_view::npos || eq == 0) return false;
        const std::string_view name = setting.substr(0, eq);
        const std::string_view value = setting.substr(eq + 1);
        if (HasZero(name) || HasZero(value)) return false;
        if (value.empty()) {
            model.Remove(name);
        } else {
            model.Set(name, value);
        }
    }
    return true;
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    using namespace sondrel::fuzz;
    LoaderHarness& harness = TheLoaderHarness();
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::string path = harness.directory.Write("settings.cfg", file);
    harness.boxes->Clear();

    EnvironmentModel model(harness.environment.Entries());
    const bool expected = ReferenceLoad(file, model);
    const bool loaded = LoadConfigurationFile(path);

    FUZZ_CHECK(loaded == expected);
    const auto shown = harness.boxes->Shown();
    FUZZ_CHECK(shown.size() == (expected ? 0u : 1u));
    if (!expected) FUZZ_CHECK(shown.front().caption == "File Read Error");
    FUZZ_CHECK(EnvironmentEntries() == model.SortedEntries());
    harness.environment.Restore();
    return 0;
}
