/*
 * Wraps a CLI11 parser that is set up to let most mistakes through, so that they can be worded
 * here. A tool registers its options first; Parse then runs CLI11 and has Fault go over both the
 * raw arguments and the parsed results, after which the values can be read. CheckLine and OptionOf
 * need only the registered options, not a parse. Options are keyed by the first name CLI11
 * reports, so a lookup in the tables has to use that name and not an alias.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string_view>

namespace sondrel::cli {
namespace {

constexpr const char* kOperands = "operands";

// "--name=value" -> "--name"; anything else as it is.
std::string NameOf(std::string_view argument) {
    return std::string(argument.substr(0, argument.find('=')));
}

}  // namespace

CommandLine::CommandLine() : app_(std::make_unique<CLI::App>()) {
    help_ = app_->set_help_flag("--help,-h");
    // Unknown options and arguments are kept, so that they are refused in this tool's words.
    app_->allow_extras();
    // A plain flag does not interrupt the parse as the help flag does, so Parse looks at its count
    // itself.
    version_ = app_->add_flag("--version");
}

// Defined here because the header only declares CLI::App, and unique_ptr needs the complete type
// to delete it.
CommandLine::~CommandLine() = default;

void CommandLine::AddValued(const std::string& names, Repeats repeats) {
    // At most one value, so that "--to --once" leaves --to empty (refused below) instead of
    // taking "--once" for an address.
    CLI::Option* option = app_->add_option(names)->expected(0, 1)->multi_option_policy(
        CLI::MultiOptionPolicy::TakeAll);
    valued_.emplace(option->get_name(false, false), repeats);
}

void CommandLine::AddFlag(const std::string& names) {
    flags_.push_back(app_->add_flag(names)->get_name(false, false));
}

void CommandLine::NameHelp(const std::string& names) {
    // CLI11 drops the former help flag here, so the stored pointer has to be replaced along with
    // it.
    help_ = app_->set_help_flag(names);
}

void CommandLine::NameVersion(const std::string& names) {
    // Removed first because CLI11 refuses a second option with a name already in use, such as
    // "--version" again.
    app_->remove_option(version_);
    version_ = app_->add_flag(names);
}

void CommandLine::AddOperands() {
    // CLI11 fills operandValues_ during the parse. With this positional registered, free arguments
    // no longer end up among the extras that Fault refuses.
    app_->add_option(kOperands, operandValues_);
    operands_ = true;
}

CLI::Option* CommandLine::Find(const std::string& name) const {
    return app_->get_option_no_throw(name);
}

CommandLine::Read CommandLine::Parse(const std::vector<std::string>& arguments) {
    // CLI11 takes a vector of arguments from its back, so it has to be handed over in reverse
    // order.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app_->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {Request::kHelp, {}};
    } catch (const CLI::ParseError& error) {
        // A --version that was recorded before the parse failed still wins over the error.
        if (version_->count() > 0) return {Request::kVersion, {}};
        return {Request::kRun, error.what()};
    }
    // Asked before Fault, so "--version --bogus" shows the version instead of refusing --bogus.
    if (version_->count() > 0) return {Request::kVersion, {}};
    return {Request::kRun, Fault(arguments)};
}

std::string CommandLine::Fault(const std::vector<std::string>& arguments) const {
    // What CLI11 reads its own way: "--to=" with nothing after it would take the next argument
    // for its value, and "--once=yes" would set the flag.
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        const std::size_t equals = argument.find('=');
        if (!argument.starts_with("--") || equals == std::string::npos) continue;
        const std::string name = NameOf(argument);
        // An unknown name gives a null pointer, which cannot equal version_, as that is set from
        // construction on.
        if (std::ranges::find(flags_, name) != flags_.end() || Find(name) == version_) {
            return name + ": takes no value";
        }
        // For "--to=" the sign is at 4 and the size is 5, so nothing follows it.
        if (valued_.contains(name) && equals + 1 == argument.size()) {
            return name + ": a value is missing";
        }
    }
    for (const std::string& extra : app_->remaining()) {
        if (extra == "--") continue;
        // A lone "-" counts as an argument, not as an option.
        if (extra.starts_with('-') && extra != "-") {
            return NameOf(extra) + ": no such option (see --help)";
        }
        return extra + ": unexpected argument";
    }
    // The map is sorted, so of several faults the one with the lowest name is reported, not the
    // first on the line.
    for (const auto& [name, repeats] : valued_) {
        const CLI::Option* option = Find(name);
        const auto& values = option->results();
        if (std::ranges::find(values, std::string()) != values.end()) {
            return name + ": a value is missing";
        }
        if (repeats == Repeats::kRefused && values.size() > 1) return name + ": given twice";
    }
    return {};
}

std::string CommandLine::OptionOf(const std::string& word) const {
    const std::string name = NameOf(word);
    if (!name.starts_with('-') || name == "-" || name == "--") return {};
    const CLI::Option* option = Find(name);
    if (option == nullptr) return {};
    return option->get_name(false, false);
}

CommandLine::Read CommandLine::CheckLine(const std::vector<std::string>& words) const {
    if (words.empty()) return {};
    const std::string& head = words.front();
    if (!head.starts_with('-') || head == "-") {
        if (!operands_) return {Request::kRun, head + ": unexpected argument"};
        return {};
    }
    const std::string name = NameOf(head);
    // The name is shorter than the word only when "=" was cut off: "--to=x" has 6 characters, its
    // name 4.
    const bool inlineValue = name.size() < head.size();
    const bool value = inlineValue || words.size() > 1;
    const CLI::Option* named = Find(name);
    if (named != nullptr && named == help_) return {Request::kHelp, {}};
    if (named != nullptr && named == version_) return {Request::kVersion, {}};
    const std::string option = OptionOf(head);
    if (option.empty()) return {Request::kRun, name + ": no such option (see --help)"};
    // What is registered but not valued is a flag, so both "--quiet=1" and "--quiet" followed by a
    // word are refused.
    if (!valued_.contains(option)) {
        if (value) return {Request::kRun, name + ": takes no value"};
        return {};
    }
    const bool empty =
        inlineValue ? name.size() + 1 == head.size() : (words.size() < 2 || words[1].empty());
    if (empty) return {Request::kRun, name + ": a value is missing"};
    return {};
}

std::vector<std::string> CommandLine::Values(const std::string& name) const {
    const CLI::Option* option = Find(name);
    if (option == nullptr) return {};
    return option->results();
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
    auto values = Values(name);
    if (values.empty()) return std::nullopt;
    // Values returned a copy, so moving out of it leaves the parsed results intact.
    return std::move(values.back());
}

bool CommandLine::Given(const std::string& name) const {
    const CLI::Option* option = Find(name);
    return option != nullptr && option->count() > 0;
}

std::vector<std::string> CommandLine::Operands() const {
    return operandValues_;
}

std::vector<std::string> CommandLine::OptionNames() const {
    std::vector<std::string> names;
    // The operands are listed here as well, but a positional has neither long nor short names and
    // adds nothing.
    for (const CLI::Option* option : app_->get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    return names;
}

}  // namespace sondrel::cli
