/*
 * Turns a numeric cause into a sentence by using it as the row number of a fixed table. Both
 * public functions hand their table to Lookup, which sends a cause without a row of its own to the
 * last row. Row order therefore carries the meaning of the codes, and the last row must stay the
 * catch-all.
 */
#include "routines/error_texts.h"

#include <array>
#include <string_view>

namespace sondrel {
namespace {

// The wording (and spelling) is the texts operators already know.
constexpr std::array<std::string_view, 16> kFileTexts = {
    "I/O operation was successful.",
    "An unknown (generic) file I/O error occured",
    "File not found.",
    "Invalid path to file - check syntax.",
    "Too many open files - check system resources.",
    "File access denied - check permissions.",
    "Invalid file handle.",
    "The current working directory cannot be removed.",
    "Directory full.",
    "Bad seek: error setting file pointer.",
    "Hardware error during file I/O.",
    "File sharing violation.",
    "Attempt to lock a region in a file that was already locked.",
    "The disk is full.",
    "End of file reached.",
    "Unknown file I/O error code - contact PX48.",
};

// Causes 0 to 7 have their own rows; row 8 is the catch-all.
constexpr std::array<std::string_view, 9> kArchiveTexts = {
    "Archive operation was successful",
    "An unknown (generic) archive error occured.",
    "Attempt to write to an archive file opened for reading.",
    "Attempt to read reached end of archive file.",
    "Attempt to read from an archive file opened for writing.",
    "Invalid archive file format.",
    "Attempt to read an archive object into an object of the wrong type.",
    "Attempt to read an archive object with a different version of the class.",
    "Unknown archive error code - contact PX48.",
};

// The last row of a table answers every code outside it.
template <std::size_t N>
std::string Lookup(const std::array<std::string_view, N>& table, int cause) {
    // With the 16 file rows, cause 14 still gets its own text, while 15 and -1 both give row 15.
    // The sign is tested before the cast, which would turn -1 into a huge number.
    const bool known = cause >= 0 && static_cast<std::size_t>(cause) < N - 1;
    return std::string(table[known ? static_cast<std::size_t>(cause) : N - 1]);
}

}  // namespace

std::string FileExceptionText(int cause) {
    return Lookup(kFileTexts, cause);
}

std::string ArchiveExceptionText(int cause) {
    return Lookup(kArchiveTexts, cause);
}

}  // namespace sondrel
