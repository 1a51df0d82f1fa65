// Running a saved batch file through a real shell, with a stand-in program that records the
// arguments it was started with, so a test sees exactly what Sondrel would receive.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "session/launch_line.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {

class ArgumentRecorder {
  public:
    // Puts a program "Sondrel" into `executableDirectory` (which must end with "/").
    explicit ArgumentRecorder(std::string executableDirectory)
        : directory_(std::move(executableDirectory)) {
        std::filesystem::create_directories(directory_);
        const std::filesystem::path program = std::filesystem::path(directory_) / "Sondrel";
        const std::string script =
            "#!/bin/sh\n"
            "printf '%s' \"$#\" > \"$(dirname \"$0\")/count\"\n"
            "printf '%s' \"$1\" > \"$(dirname \"$0\")/argument\"\n"
            "printf '%s\\0' \"$@\" > \"$(dirname \"$0\")/arguments\"\n";
        std::FILE* out = std::fopen(program.c_str(), "wb");
        if (out != nullptr) {
            std::fwrite(script.data(), 1, script.size(), out);
            std::fclose(out);
        }
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    const std::string& Directory() const { return directory_; }

    // Runs `sh <batchFile>` in `workingDirectory`; the shell's exit status, -1 if it did not
    // exit normally.
    static int RunShell(const std::filesystem::path& workingDirectory,
                        const std::filesystem::path& batchFile) {
        const std::string command = "cd " + batch::ShellWord(workingDirectory.string()) +
                                    " && sh " + batch::ShellWord(batchFile.string()) +
                                    " </dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string ArgumentCount() const {
        return ReadFile(std::filesystem::path(directory_) / "count");
    }
    std::string Argument() const {
        return ReadFile(std::filesystem::path(directory_) / "argument");
    }
    // Every argument, in order.
    std::vector<std::string> Arguments() const {
        const std::string all = ReadFile(std::filesystem::path(directory_) / "arguments");
        std::vector<std::string> arguments;
        for (std::size_t begin = 0; begin < all.size();) {
            const std::size_t end = all.find('\0', begin);
            if (end == std::string::npos) break;
            arguments.push_back(all.substr(begin, end - begin));
            begin = end + 1;
        }
        return arguments;
    }

  private:
    std::string directory_;
};

}  // namespace sondrel::test
