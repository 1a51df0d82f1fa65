/*
 * Models the environment as a plain list of entries, where setting a name first removes its case
 * variants and then appends, so insertion order shows until SortedEntries sorts a copy.
 */
#include "fuzz/support/environment_model.h"

#include <algorithm>

#include "platform/text.h"

namespace sondrel::fuzz {

void EnvironmentModel::Set(std::string_view name, std::string_view value) {
    Remove(name);
    entries_.push_back(std::string(name) + "=" + std::string(value));
}

void EnvironmentModel::Remove(std::string_view name) {
    std::erase_if(entries_, [name](const std::string& entry) {
        // Without a "=", find gives npos and the whole entry counts as the name.
        const std::string_view entryName = std::string_view(entry).substr(0, entry.find('='));
        return text::EqualsNoCase(entryName, name);
    });
}

std::vector<std::string> EnvironmentModel::SortedEntries() const {
    std::vector<std::string> sorted = entries_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

}  // namespace sondrel::fuzz
