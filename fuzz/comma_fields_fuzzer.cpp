// Comma-separated lists through the field reading and counting, and bytes through the bit test.
//
// Checked against the list split plainly: fields as written between the commas, a final ","
// closing the last field and opening none, the empty list one empty field (and no field to
// count); a field past the end is refused, leaving the last field in the output.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "routines/comma_fields.h"

namespace sondrel::fuzz {
namespace {

std::vector<std::string> PlainFields(const std::string& list) {
    std::vector<std::string> fields(1);
    for (char c : list) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (!list.empty() && list.back() == ',') fields.pop_back();
    return fields;
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    using namespace sondrel::fuzz;
    FuzzedDataProvider input(data, size);
    const auto value = input.ConsumeIntegral<std::uint8_t>();
    const int bit = input.ConsumeIntegral<int>();
    FUZZ_CHECK(IsBitSet(value, bit) == (bit >= 0 && bit < 8 && ((value >> bit) & 1) != 0));

    const int index =
        input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 40) : input.ConsumeIntegral<int>();
    const std::string list = input.ConsumeRemainingBytesAsString();
    const std::vector<std::string> fields = PlainFields(list);

    FUZZ_CHECK(CountCommaFields(list) == (list.empty() ? 0 : static_cast<int>(fields.size())));
    const std::string untouched = "untouched";
    std::string field = untouched;
    const bool found = GetCommaField(list, index, field);
    if (index < 0) {
        FUZZ_CHECK(found && field == untouched);
    } else if (static_cast<std::size_t>(index) < fields.size()) {
        FUZZ_CHECK(found && field == fields[static_cast<std::size_t>(index)]);
    } else {
        FUZZ_CHECK(!found && field == fields.back());
    }
    return 0;
}
