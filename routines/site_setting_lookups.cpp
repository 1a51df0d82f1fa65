#include "routines/site_setting_lookups.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"
#include "routines/environment_variables.h"
#include "routines/message_boxes.h"

namespace sondrel {

std::string GetEnvironmentPath(const std::string& name) {
    auto value = env::Get(name);
    if (!value) {
        WarningBox(
            "DWK - System Manager Error",
            "Environment variable " + name + " is not defined.\nPlease report to System Manager.");
        return {};
    }
    if (value->find('\\') != std::string::npos) {
        std::replace(value->begin(), value->end(), '\\', '/');
        env::Set(name, *value);
    }
    return *value;
}

void GetEnvironmentValue(std::string name, std::string& value) {
    name = text::Upper(name);
    value = env::Get(name).value_or(std::string());
    if (value.empty()) {
        WarningBox("System Manager Error",
                   "System Manager Error:\nEnvironment variable " + name +
                       " is not defined.\nPlease report to System Manager.");
    }
}

std::optional<std::string> GetSystemErrorText(int errnoCode) {
    // Unlike strerror, this neither makes up "Unknown error N" for a code without a text nor
    // depends on the locale, and it is safe on any thread.
    if (const char* description = ::strerrordesc_np(errnoCode)) return std::string(description);
    return std::nullopt;
}

}  // namespace sondrel
