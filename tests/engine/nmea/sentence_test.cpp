// Sentences recognised in records: start character, address, checksum rules, line end kept.
#include "engine/nmea/sentence.h"

#include <gtest/gtest.h>

namespace sondrel::nmea {
namespace {

// Each row gives a raw record and the parts expected from it. A wrong or malformed checksum still
// leaves a sentence, marked kBad, while a missing address, a lower-case address or a control
// character inside the text means no sentence at all.
TEST(Sentence, RecognisesSentencesAndReadsTheirChecksums) {
    const struct {
        const char* record;
        bool sentence;
        const char* address;
        // kAbsent means no '*' part was found; kBad covers a wrong value as well as one digit,
        // three digits or digits that are not hexadecimal. "$GPGSV*00" is bad because its five
        // letters XOR to 0x55.
        Checksum checksum;
        const char* lineEnd;
    } cases[] = {
        // Classic examples from receivers' manuals, their checksums as printed there.
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", true, "GPGGA",
         Checksum::kMatches, "\r\n"},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n", true, "GPRMC",
         Checksum::kMatches, "\n"},
        {"!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C", true, "AIVDM", Checksum::kMatches, ""},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*6a\r", true, "GPGGA",
         Checksum::kBad, "\r"},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a\n", true, "GPRMC",
         Checksum::kMatches, "\n"},  // lower-case digits read too
        {"$GPGGA,123519,,*48\n", true, "GPGGA", Checksum::kBad, "\n"},
        {"$GPGGA,123519*4\n", true, "GPGGA", Checksum::kBad, "\n"},    // one digit
        {"$GPGGA,123519*4AB\n", true, "GPGGA", Checksum::kBad, "\n"},  // three
        {"$GPGGA,123519*G1\n", true, "GPGGA", Checksum::kBad, "\n"},   // not hexadecimal
        {"$GPGGA,123519,4807.038,N\r\n", true, "GPGGA", Checksum::kAbsent, "\r\n"},
        {"$PGRME,15.0,M,45.0,M,25.0,M\n", true, "PGRME", Checksum::kAbsent, "\n"},
        {"$GPGSV\n", true, "GPGSV", Checksum::kAbsent, "\n"},
        {"$GPGSV*00\n", true, "GPGSV", Checksum::kBad, "\n"},
        {"$\n", false, "", Checksum::kAbsent, ""},  // no address
        {"$,1,2\n", false, "", Checksum::kAbsent, ""},
        {"$gpgga,1,2\n", false, "", Checksum::kAbsent, ""},  // lower-case address
        {"$GP-GA,1,2\n", false, "", Checksum::kAbsent, ""},
        {"$GPGGA,1\t2\n", false, "", Checksum::kAbsent, ""},         // a control character
        {"$GPGGA,1\n$GPRMC,2\n", false, "", Checksum::kAbsent, ""},  // two lines in one
        {"GPGGA,123519\n", false, "", Checksum::kAbsent, ""},
        {"HDG 123.4\r\n", false, "", Checksum::kAbsent, ""},
        {"\r\n", false, "", Checksum::kAbsent, ""},
        {"", false, "", Checksum::kAbsent, ""},
        {" $GPGGA,1\n", false, "", Checksum::kAbsent, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const auto sentence = ReadSentence(c.record);
        // Asserted, not just expected, because the lines below dereference the result.
        ASSERT_EQ(sentence.has_value(), c.sentence);
        // For rows that are no sentence the address, checksum and line end in the table are
        // fillers and are not compared.
        if (!sentence) continue;
        EXPECT_EQ(sentence->address, c.address);
        EXPECT_EQ(sentence->checksum, c.checksum);
        EXPECT_EQ(sentence->lineEnd, c.lineEnd);
    }
}

TEST(Sentence, FieldsRunFromTheAddressToTheChecksum) {
    const auto sentence = ReadSentence("$GPZDA,201530.00,04,07,2002,00,00*60\r\n");
    ASSERT_TRUE(sentence);
    EXPECT_EQ(sentence->start, '$');
    // The leading comma stays with the fields, so address and fields joined give back exactly the
    // text the checksum covers, without '$' and '*'.
    EXPECT_EQ(sentence->fields, ",201530.00,04,07,2002,00,00");
    EXPECT_EQ(sentence->checksum, Checksum::kMatches);
    // With no comma after the address the fields are empty, yet the record is still a sentence.
    EXPECT_EQ(ReadSentence("$GPGSV\n")->fields, "");
}

TEST(Sentence, ChecksumsAreWrittenAsTwoUpperCaseDigits) {
    // The XOR starts from zero, so an empty body gives 0.
    EXPECT_EQ(ChecksumOf(""), 0);
    // The body goes in without '$', '*' or line end; the same sentence carries *47 in the table
    // above.
    EXPECT_EQ(ChecksumOf("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 0x47);
    EXPECT_EQ(ChecksumDigits(0x6a), "6A");
    // The leading zero must be written: a checksum of one digit is read back as kBad.
    EXPECT_EQ(ChecksumDigits(0x05), "05");
    EXPECT_EQ(ChecksumDigits(0xff), "FF");
}

// A talker's address is two characters and then the formatter, so GPGGA gives GGA. An address
// starting with P has none, which is why a filter has to name PGRME whole.
TEST(Sentence, FormatterIsTheLastThreeCharactersOfATalkersAddress) {
    EXPECT_EQ(Formatter("GPGGA"), "GGA");
    EXPECT_EQ(Formatter("AIVDM"), "VDM");
    EXPECT_EQ(Formatter("GNRMC"), "RMC");
    EXPECT_FALSE(Formatter("PGRME"));  // proprietary
    EXPECT_FALSE(Formatter("PSRF103"));
    // Three characters leave no room for a talker, so a bare formatter is not taken for an
    // address.
    EXPECT_FALSE(Formatter("GGA"));
}

}  // namespace
}  // namespace sondrel::nmea
