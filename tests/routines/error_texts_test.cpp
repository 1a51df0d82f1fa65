/*
 * Checks the texts that two look-ups return for numeric causes of file and archive failures, one
 * table of causes and texts per look-up. Each table holds the lowest and highest known cause and
 * the numbers just outside them, which get one common text.
 */
#include "routines/error_texts.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sondrel {
namespace {

TEST(ErrorTexts, FileCausesWithTheirEndsAndOutsiders) {
    struct Case {
        int cause;
        const char* text;
    } cases[] = {
        {0, "I/O operation was successful."},
        {1, "An unknown (generic) file I/O error occured"},
        {5, "File access denied - check permissions."},
        {12, "Attempt to lock a region in a file that was already locked."},
        {14, "End of file reached."},
        {15, "Unknown file I/O error code - contact PX48."},
        {-1, "Unknown file I/O error code - contact PX48."},
        {INT32_MIN, "Unknown file I/O error code - contact PX48."},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExceptionText(c.cause), c.text) << c.cause;
}

// The known archive causes end at 7, so 8 is already an outsider here, while 8 lies inside the
// file causes' range of 0 to 14.
TEST(ErrorTexts, ArchiveCausesWithTheirEndsAndOutsiders) {
    struct Case {
        int cause;
        const char* text;
    } cases[] = {
        {0, "Archive operation was successful"},
        {1, "An unknown (generic) archive error occured."},
        {3, "Attempt to read reached end of archive file."},
        {7, "Attempt to read an archive object with a different version of the class."},
        {8, "Unknown archive error code - contact PX48."},
        {-1, "Unknown archive error code - contact PX48."},
    };
    for (const auto& c : cases) EXPECT_EQ(ArchiveExceptionText(c.cause), c.text) << c.cause;
    // Both look-ups know an end-of-file cause, and the two wordings must stay distinct.
    EXPECT_NE(FileExceptionText(14), ArchiveExceptionText(3));
}

}  // namespace
}  // namespace sondrel
