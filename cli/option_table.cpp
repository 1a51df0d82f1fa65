/*
 * Derives the parser set-up, the help text and the bash completion from a tool's option
 * declarations. AddOption acts on one entry at a time, while HelpLines and BashCompletion walk a
 * whole table and keep its order. Spellings splits the comma-separated names for the script, where
 * each valued option also gets a case arm whose action comes from ValueAction. The functions keep
 * no state between calls.
 */
#include "cli/option_table.h"

#include <algorithm>

namespace sondrel::cli {
namespace {

// "_sondrel_play" for "sondrel-play".
std::string FunctionName(std::string_view tool) {
    std::string name = "_" + std::string(tool);
    std::ranges::replace(name, '-', '_');
    return name;
}

// What bash does after "case $prev in NAME)" for an option's value.
std::string ValueAction(const OptionDeclaration& option) {
    switch (option.completion) {
        case Completion::kNothing:
            return "return ;;";
        case Completion::kFile:
            return "_filedir; return ;;";
        case Completion::kDirectory:
            return "_filedir -d; return ;;";
        case Completion::kWords:
            // The words land between single quotes in the script, so they must hold none
            // themselves.
            return "COMPREPLY=($(compgen -W '" + option.words + "' -- \"$cur\")); return ;;";
    }
    return "return ;;";
}

}  // namespace

std::string OptionDeclaration::Name() const {
    return names.substr(0, names.find(','));
}

std::vector<std::string> OptionDeclaration::Spellings() const {
    std::vector<std::string> spellings;
    std::size_t begin = 0;
    // For "--quiet,-q", 10 characters long, the comma at 7 gives "--quiet" and begin becomes 8; no
    // further comma is found, so end is 10 and "-q" follows; begin is then 11 and the loop stops.
    // Blanks around a comma are not trimmed.
    while (begin <= names.size()) {
        const std::size_t end = std::min(names.find(',', begin), names.size());
        spellings.push_back(names.substr(begin, end - begin));
        begin = end + 1;
    }
    return spellings;
}

void AddOption(CommandLine& line, const OptionDeclaration& option) {
    switch (option.kind) {
        case OptionDeclaration::Kind::kValued:
            line.AddValued(option.names, option.repeats);
            break;
        case OptionDeclaration::Kind::kFlag:
            line.AddFlag(option.names);
            break;
        case OptionDeclaration::Kind::kHelp:
            line.NameHelp(option.names);
            break;
        case OptionDeclaration::Kind::kVersion:
            line.NameVersion(option.names);
            break;
    }
}

std::string HelpLines(const std::vector<const OptionDeclaration*>& table, int section, int column) {
    const std::string indent(static_cast<std::size_t>(column) + 2, ' ');
    std::string text;
    for (const OptionDeclaration* option : table) {
        if (option->section != section) continue;
        for (const HelpForm& form : option->help) {
            std::string head = "  " + form.synopsis;
            // With a column of 20, a synopsis of 19 characters fills 21 with its two leading
            // blanks and is padded to 22, so at least one blank parts it from the text; one of 20
            // stands alone.
            const bool ownLine =
                form.lines.empty() || form.synopsis.size() >= static_cast<std::size_t>(column);
            bool first = true;
            if (ownLine) text += head + "\n";
            for (const std::string& helpLine : form.lines) {
                if (first && !ownLine) {
                    head.resize(indent.size(), ' ');
                    text += head + helpLine + "\n";
                } else {
                    text += indent + helpLine + "\n";
                }
                first = false;
            }
        }
    }
    return text;
}

std::string BashCompletion(const std::vector<const OptionDeclaration*>& table,
                           const CompletionScript& script) {
    const std::string function = FunctionName(script.tool);
    std::string text = "# bash completion for " + script.tool;
    // Pads to a fixed width; resize() also cuts, so a tool name of more than 50 characters would
    // lose its end.
    text.resize(72, ' ');
    text += "-*- shell-script -*-\n";
    text += "# Made from " + script.tool +
            "'s option table (cli/option_table.h); a test holds the two together.\n";
    text += function + "() {\n";
    text += "    local cur prev words cword\n";
    text += "    _init_completion -s || return\n";
    text += "    case $prev in\n";
    std::string offered;
    for (const OptionDeclaration* option : table) {
        const std::vector<std::string> spellings = option->Spellings();
        for (const std::string& spelling : spellings) {
            offered += (offered.empty() ? "" : " ") + spelling;
        }
        // Options without a value are offered as words but get no case arm, since no value follows
        // them.
        if (option->kind != OptionDeclaration::Kind::kValued) continue;
        std::string names;
        for (const std::string& spelling : spellings) {
            names += (names.empty() ? "" : "|") + spelling;
        }
        text += "        " + names + ") " + ValueAction(*option) + "\n";
    }
    text += "    esac\n";
    // Comes after the arms, which all return: a --name=value word whose option has no arm gets no
    // offers.
    text += "    $split && return\n";
    const std::string offer = "COMPREPLY=($(compgen -W '" + offered + "' -- \"$cur\"))";
    if (script.operandsLine.empty()) {
        text += "    " + offer + "\n";
    } else {
        text += "    if [[ $cur == -* ]]; then\n";
        text += "        " + offer + "\n";
        text += "        return\n";
        text += "    fi\n";
        text += "    " + script.operandsLine + "\n";
    }
    text += "} && complete -F " + function + " " + script.tool + "\n";
    return text;
}

}  // namespace sondrel::cli
