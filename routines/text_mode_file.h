// A configuration file read the way the shared module's loaders have always read theirs: as
// text, with a CR LF pair read as a single LF, one character at a time from a buffered stream.
// Header-only, private to the configuration loaders.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

namespace sondrel::detail {

class TextModeFile {
  public:
    // Opens `path` for reading. False when it cannot be opened, when it is a directory (which
    // cannot be read as a file), or when the name holds a zero byte (no file has such a name).
    bool Open(const std::string& path) {
        file_.reset();
        if (path.find('\0') != std::string::npos) return false;
        std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "re"));
        if (!file) return false;
        struct stat info {};
        if (::fstat(::fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) return false;
        file_ = std::move(file);
        return true;
    }

    // The next character, a CR directly before an LF read as the LF alone; EOF at the end of
    // the file and on a read error, which ends the reading the same way.
    int Get() {
        if (!file_) return EOF;
        const int c = std::getc(file_.get());
        if (c != '\r') return c;
        const int next = std::getc(file_.get());
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, file_.get());
        return c;
    }

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace sondrel::detail
