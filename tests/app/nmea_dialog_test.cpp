// Re-timing, the sentence filter and the checksum counts on the real dialog, playing to a
// pseudo-terminal; and their round trip through a saved batch line and its replay.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/status_view.h"
#include "engine/nmea/sentence.h"
#include "session/launch_line.h"
#include "session/message_texts.h"
#include "session/playback_switches.h"
#include "session/sentence_list.h"
#include "tests/app/batch_dialog_fixture.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/argument_recorder.h"
#include "tests/support/pseudo_terminal.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;
using Mode = nmea::SentenceFilter::Mode;

constexpr int kWaitMs = 10000;

// "$<body>*hh" (or "!..." when the body begins with "!") with the checksum that matches.
std::string Sentence(const std::string& body) {
    const bool encapsulated = body.starts_with('!');
    const std::string fields = encapsulated ? body.substr(1) : body;
    return (encapsulated ? "!" : "$") + fields + "*" +
           nmea::ChecksumDigits(nmea::ChecksumOf(fields));
}

// The records' payloads joined as the wire carries them: each with its line feed.
std::string Wire(const std::vector<std::string>& payloads) {
    std::string wire;
    for (const std::string& payload : payloads) wire += payload + "\n";
    return wire;
}

std::vector<std::string> Fields(const std::string& sentence) {
    std::vector<std::string> fields;
    std::stringstream in(sentence.substr(0, sentence.find('*')));
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}

// Standard error taken into a string while it lives.
class CapturedStandardError {
  public:
    CapturedStandardError() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedStandardError() { std::cerr.rdbuf(old_); }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;
    std::string Text() const { return text_.str(); }

  private:
    std::ostringstream text_;
    std::streambuf* old_;
};

class NmeaDialogTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        com1_.emplace("SONDREL_COM1", pty_.SlavePath());
    }

    static std::string Cell(const MainDialog& dialog, int column) {
        const QTableWidgetItem* item = Controls(dialog).feedTable->item(0, column);
        return item == nullptr ? std::string("<none>") : item->text().toStdString();
    }
    // Waits until the first feed's row reads `records` sent, `badSums` and `filtered`.
    static bool CountsBecome(const MainDialog& dialog, const std::string& records,
                             const std::string& badSums, const std::string& filtered) {
        return QTest::qWaitFor(
            [&] {
                return Controls(dialog).feedTable->rowCount() == 1 &&
                       Cell(dialog, StatusView::kRecordsColumn) == records &&
                       Cell(dialog, StatusView::kBadChecksumsColumn) == badSums &&
                       Cell(dialog, StatusView::kFilteredColumn) == filtered;
            },
            kWaitMs);
    }
    static void SetFilter(MainDialog& dialog, Mode mode, const std::string& list) {
        QComboBox* choice = Controls(dialog).sentenceMode;
        choice->setCurrentIndex(choice->findData(static_cast<int>(mode)));
        Controls(dialog).sentenceList->setText(QString::fromStdString(list));
    }
    static bool NmeaControlsEnabled(const MainDialog& dialog) {
        return Controls(dialog).retimeCheck->isEnabled() &&
               Controls(dialog).sentenceMode->isEnabled() &&
               Controls(dialog).sentenceList->isEnabled();
    }
    static bool NmeaControlsDisabled(const MainDialog& dialog) {
        return !Controls(dialog).retimeCheck->isEnabled() &&
               !Controls(dialog).sentenceMode->isEnabled() &&
               !Controls(dialog).sentenceList->isEnabled();
    }

    PseudoTerminal pty_;
    std::optional<ScopedEnv> com1_;
};

TEST_F(NmeaDialogTest, StartsAsEveryRecordAsRecorded) {
    auto dialog = StartDialog();
    EXPECT_FALSE(Controls(dialog).retimeCheck->isChecked());
    EXPECT_EQ(Controls(dialog).sentenceMode->currentText(), "Send only");
    EXPECT_EQ(Controls(dialog).sentenceMode->count(), 2);
    EXPECT_EQ(Controls(dialog).sentenceMode->itemText(1), "Leave out");
    EXPECT_TRUE(Controls(dialog).sentenceList->text().isEmpty());
    EXPECT_TRUE(NmeaControlsEnabled(*dialog));
    for (const QWidget* control : {static_cast<const QWidget*>(Controls(dialog).retimeCheck),
                                   static_cast<const QWidget*>(Controls(dialog).sentenceMode),
                                   static_cast<const QWidget*>(Controls(dialog).sentenceList)}) {
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
    }
}

// A recording of January 2024, played with the box ticked, reaches the line reading as now:
// each RMC and GGA time within two seconds of the clock when it arrives, RMC's date the day of
// that time, the recorded form of each field kept and every checksum valid.
TEST_F(NmeaDialogTest, ARetimedRunReadsAsNowWithValidChecksums) {
    const std::vector<std::string> sentences = {
        Sentence("GPRMC,100000.00,A,5609.1272,N,00312.2227,E,10.4,46.9,150124,1.2,W,A"),
        Sentence("GPGGA,100000.5,5609.1272,N,00312.2227,E,1,10,0.9,18.4,M,46.9,M,,"),
        Sentence("GPRMC,100001.00,A,5609.1274,N,00312.2229,E,10.4,46.9,150124,1.2,W,A"),
        Sentence("GPGGA,100001.5,5609.1274,N,00312.2229,E,1,10,0.9,18.4,M,46.9,M,,"),
    };
    AddRawFile("GPS_1.raw", RawRecord(0, sentences[0]) + RawRecord(500, sentences[1]) +
                                RawRecord(1000, sentences[2]) + RawRecord(1500, sentences[3]));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    Controls(dialog).retimeCheck->click();
    dialog->StartSimulation();
    ASSERT_TRUE(dialog->PortOpen());
    EXPECT_TRUE(NmeaControlsDisabled(*dialog));

    // Each line as it arrives, and the clock then.
    std::string received;
    const auto nextLine = [&] {
        while (received.find('\n') == std::string::npos) {
            const std::string more = pty_.ReadUntil("\n");
            if (more.empty()) return std::string();
            received += more;
        }
        const std::size_t end = received.find('\n');
        std::string line = received.substr(0, end);
        received.erase(0, end + 1);
        return line;
    };
    for (std::size_t line = 0; line < sentences.size(); ++line) {
        const std::string sentence = nextLine();
        const auto now = std::chrono::system_clock::now();
        SCOPED_TRACE(sentence);
        ASSERT_FALSE(sentence.empty());

        const std::optional<nmea::Sentence> read = nmea::ReadSentence(sentence);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->checksum, nmea::Checksum::kMatches);
        const std::vector<std::string> fields = Fields(sentence);
        const std::vector<std::string> recorded = Fields(sentences[line]);
        ASSERT_EQ(fields.size(), recorded.size());
        EXPECT_EQ(fields[0], recorded[0]);
        // The time keeps its recorded form, and reads as the moment it arrived.
        const std::string& time = fields[1];
        ASSERT_EQ(time.size(), recorded[1].size());
        const double seconds = std::stoi(time.substr(0, 2)) * 3600 +
                               std::stoi(time.substr(2, 2)) * 60 + std::stod(time.substr(4));
        const auto today = std::chrono::floor<std::chrono::days>(now);
        const double nowSeconds = std::chrono::duration<double>(now - today).count();
        double apart = seconds - nowSeconds;
        std::chrono::sys_days day = today;
        if (apart > 43200) {  // the sentence's time is yesterday's, just before midnight
            apart -= 86400;
            day -= std::chrono::days(1);
        } else if (apart < -43200) {
            apart += 86400;
            day += std::chrono::days(1);
        }
        EXPECT_LT(std::abs(apart), 2.0) << "clock " << nowSeconds << " s into the day";
        if (fields[0] == "$GPRMC") {
            const std::chrono::year_month_day date(day);
            char ddmmyy[8];
            std::snprintf(ddmmyy, sizeof ddmmyy, "%02u%02u%02d", unsigned(date.day()),
                          unsigned(date.month()), int(date.year()) % 100);
            EXPECT_EQ(fields[9], ddmmyy);
        }
        // Everything but the time and date leaves as recorded.
        for (std::size_t i = 2; i < fields.size(); ++i) {
            if (fields[0] == "$GPRMC" && i == 9) continue;
            EXPECT_EQ(fields[i], recorded[i]) << "field " << i;
        }
    }
    dialog->StopSimulation();
    EXPECT_TRUE(NmeaControlsEnabled(*dialog));
}

// Each filter leaves exactly the sentences it names (or all but those) on the wire, in order,
// and the feed table counts the records left out.
TEST_F(NmeaDialogTest, TheFilterLeavesExactlyTheAskedSentencesOnTheWire) {
    const std::string gga =
        Sentence("GPGGA,100000.00,5609.1272,N,00312.2227,E,1,10,0.9,18.4,M,,,,");
    const std::string rmc = Sentence("GPRMC,100000.00,A,5609.1272,N,00312.2227,E,10.4,,150124,,");
    const std::string gsv = Sentence("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00");
    const std::string ais = Sentence("!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0");
    const std::string text = "not a sentence";
    const std::string gnss = Sentence("GNGGA,100000.00,5609.1272,N,00312.2227,E,1,10,0.9,,,,,,");
    // The last record comes a minute later, so a pass is all the test sees.
    AddRawFile("GPS_1.raw", RawRecord(0, gga) + RawRecord(10, rmc) + RawRecord(20, gsv) +
                                RawRecord(30, ais) + RawRecord(40, text) + RawRecord(50, gnss) +
                                RawRecord(60000, Sentence("GPTXT,01,01,02,later")));
    const struct {
        Mode mode;
        std::string list;
        std::vector<std::string> wire;
        std::string filtered;
    } cases[] = {
        {Mode::kOnly, "gga, RMC", {gga, rmc, gnss}, "3"},
        {Mode::kDrop, "GSV,AIVDM", {gga, rmc, text, gnss}, "2"},
        {Mode::kOnly, "GPGGA", {gga}, "5"},
        {Mode::kOnly, "VDM", {ais}, "5"},
        {Mode::kDrop, "", {gga, rmc, gsv, ais, text, gnss}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        auto dialog = StartDialog();
        Select(*dialog, {"GPS"}, "1");
        SetFilter(*dialog, c.mode, c.list);
        dialog->StartSimulation();
        ASSERT_TRUE(dialog->PortOpen());
        const std::string expected = Wire(c.wire);
        EXPECT_EQ(pty_.ReadExactly(expected.size()), expected);
        EXPECT_TRUE(CountsBecome(*dialog, std::to_string(c.wire.size()), "0", c.filtered))
            << Cell(*dialog, StatusView::kRecordsColumn) << " sent, "
            << Cell(*dialog, StatusView::kFilteredColumn) << " filtered";
        EXPECT_EQ(pty_.ReadAvailable(), "");  // the next record is a minute away
        dialog->Exit();
    }
}

// A list that is no list refuses Start: a box names the entry at fault, the status line keeps
// why, nothing plays and every control stays as it was.
TEST_F(NmeaDialogTest, ABadListRefusesStartNamingIt) {
    AddRawFile("GPS_1.raw", RawRecord(0, "$GPGGA,1"));
    const struct {
        std::string list;
        std::string named;
    } cases[] = {{"GSV,G-A", "'G-A'"}, {"GGA,,RMC", "'GGA,,RMC'"}, {"GGA,", "'GGA,'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        boxes_->Clear();
        auto dialog = StartDialog();
        Select(*dialog, {"GPS"}, "1");
        SetFilter(*dialog, Mode::kDrop, c.list);
        const bool stopEnabled = Controls(dialog).stopButton->isEnabled();
        Controls(dialog).startButton->click();
        const std::string refusal = ReadSentenceList(Mode::kDrop, c.list).error;
        EXPECT_NE(refusal.find(c.named), std::string::npos) << refusal;
        ASSERT_EQ(DialogBoxes().size(), 1u);
        EXPECT_EQ(DialogBoxes()[0].text, refusal);
        EXPECT_EQ(Controls(dialog).lineStatus->text().toStdString(), "Not started: " + refusal);
        EXPECT_FALSE(dialog->PortOpen());
        EXPECT_TRUE(Controls(dialog).startButton->isEnabled());
        EXPECT_EQ(Controls(dialog).stopButton->isEnabled(), stopEnabled);
        EXPECT_TRUE(NmeaControlsEnabled(*dialog));
        EXPECT_EQ(Controls(dialog).sentenceList->text().toStdString(), c.list);
    }
}

// Sentences whose checksum does not match are sent as recorded and counted, the first one is
// named once in the status line and on standard error; a sentence left out is counted apart.
TEST_F(NmeaDialogTest, TheFeedTableCountsBadChecksumsAndFilteredRecords) {
    const std::string rmc = "$GPRMC,100000.00,A,5609.1272,N,00312.2227,E,10.4,,150124,,*00";
    const std::string vtg = "$GPVTG,46.9,T,,M,10.4,N,19.3,K*FF";
    ASSERT_NE(Sentence(rmc.substr(1, rmc.size() - 4)), rmc);
    ASSERT_NE(Sentence(vtg.substr(1, vtg.size() - 4)), vtg);
    const std::string gga = Sentence("GPGGA,100000.00,5609.1272,N,00312.2227,E,1,10,0.9,,,,,,");
    const std::string gsv = Sentence("GPGSV,3,1,11,03,03,111,00");
    AddRawFile("GPS_1.raw", RawRecord(0, gga) + RawRecord(10, rmc) + RawRecord(20, gsv) +
                                RawRecord(30, vtg) + RawRecord(40, gga) +
                                RawRecord(60000, Sentence("GPZDA,100100.00,15,01,2024,,")));
    const CapturedStandardError standardError;
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    SetFilter(*dialog, Mode::kDrop, "gsv");
    dialog->StartSimulation();
    const std::string expected = Wire({gga, rmc, vtg, gga});
    EXPECT_EQ(pty_.ReadExactly(expected.size()), expected);
    EXPECT_TRUE(CountsBecome(*dialog, "4", "2", "1"))
        << Cell(*dialog, StatusView::kBadChecksumsColumn) << " bad, "
        << Cell(*dialog, StatusView::kFilteredColumn) << " filtered";
    const std::string named = BadChecksumText("GPS_1.raw", rmc);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Controls(dialog).lineStatus->text().toStdString() == named; }, kWaitMs))
        << Controls(dialog).lineStatus->text().toStdString();
    EXPECT_EQ(standardError.Text(), "Sondrel: " + named + "\n");

    // The counts stay on the rows once the run is stopped.
    dialog->StopSimulation();
    EXPECT_EQ(Cell(*dialog, StatusView::kBadChecksumsColumn), "2");
    EXPECT_EQ(Cell(*dialog, StatusView::kFilteredColumn), "1");
}

// Save Selections and the replay of its line, with the keys sondrel-play knows.
class NmeaBatchTest : public BatchDialogTest {
  protected:
    std::filesystem::path BatchFile() const {
        return root_.Path() / "SondrelData" / "Batch_COM3.bat";
    }
};

// Ticked, with a list, saved: the line carries --retime and the filter, the shell hands them
// over as words of their own, and the replaying dialog shows them and plays by them.
TEST_F(NmeaBatchTest, RetimeAndTheFilterMakeTheRoundTrip) {
    const ArgumentRecorder recorder(root_.Root() + "bin/");
    SetEnv("ZYLExe", recorder.Directory());
    const std::string launch = "COM3@,0,GYRO_T0115.raw,DEPTH_T0115.raw,";
    const struct {
        bool retime;
        Mode mode;
        std::string list;
        std::vector<std::string> switches;
    } cases[] = {
        {true, Mode::kDrop, " gyro ", {"--retime", "--drop=GYRO"}},
        {false, Mode::kOnly, "depth,GPDTM", {"--only=DEPTH,GPDTM"}},
        {true, Mode::kOnly, "", {"--retime"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        boxes_->Clear();
        std::vector<std::string> arguments;
        {
            auto saver = MakeDialog();
            Controls(saver).portCombo.SetCurSel(2);
            Controls(saver).retimeCheck->setChecked(c.retime);
            Controls(saver).sentenceMode->setCurrentIndex(
                Controls(saver).sentenceMode->findData(static_cast<int>(c.mode)));
            Controls(saver).sentenceList->setText(QString::fromStdString(c.list));
            Select(*saver, {"GYRO", "DEPTH"}, "T0115");
            saver->SaveSelections();
            std::string line = batch::ShellWord(recorder.Directory() + "Sondrel");
            for (const auto& word : c.switches) line += " " + batch::ShellWord(word);
            EXPECT_EQ(ReadFile(BatchFile()), line + " " + launch);
            ASSERT_EQ(ArgumentRecorder::RunShell(root_.Path(), BatchFile()), 0);
            arguments = recorder.Arguments();
        }
        std::vector<std::string> expected = c.switches;
        expected.push_back(launch);
        EXPECT_EQ(arguments, expected);

        auto replayer = MakeDialog(arguments);
        ASSERT_TRUE(replayer->ReplayLaunchArgument());
        EXPECT_TRUE(boxes_->Shown().empty());
        EXPECT_EQ(Controls(replayer).retimeCheck->isChecked(), c.retime);
        const std::string listShown = FormatSentenceList(
            *ReadSentenceList(c.mode, c.list).filter);  // as written: upper-case, no blanks
        EXPECT_EQ(Controls(replayer).sentenceList->text().toStdString(), listShown);
        if (!listShown.empty()) {
            EXPECT_EQ(Controls(replayer).sentenceMode->currentData().toInt(),
                      static_cast<int>(c.mode));
        }
        ASSERT_TRUE(replayer->PortOpen());
        if (c.mode == Mode::kDrop) {
            // GYRO is left out: the line carries DEPTH's records alone, as recorded.
            const std::string depth = Payloads("DEPTH", "T0115")[0] +
                                      Payloads("DEPTH", "T0115")[1] + Payloads("DEPTH", "T0115")[2];
            EXPECT_EQ(com3_.ReadExactly(depth.size()), depth);
        }
        replayer->Exit();
        com3_.ReadAvailable();
    }
}

// A line saved before these keys existed replays as it always did: nothing ticked, no list,
// every record of both feeds on the line as recorded.
TEST_F(NmeaBatchTest, AnOldLineReplaysAsBefore) {
    auto replayer = MakeDialog({"--speed=2", "COM3@,0,GYRO_T0115.raw,"});
    ASSERT_TRUE(replayer->ReplayLaunchArgument());
    EXPECT_TRUE(boxes_->Shown().empty());
    EXPECT_FALSE(Controls(replayer).retimeCheck->isChecked());
    EXPECT_TRUE(Controls(replayer).sentenceList->text().isEmpty());
    ASSERT_TRUE(replayer->PortOpen());
    const auto payloads = Payloads("GYRO", "T0115");
    const std::string wire = payloads[0] + payloads[1] + payloads[2];
    EXPECT_EQ(com3_.ReadExactly(wire.size()), wire);
}

// --only with --drop, or a list that is none, ends start-up after a box that names it, before
// anything plays; Save Selections refuses such a list the same way and writes nothing.
TEST_F(NmeaBatchTest, ALineWithBothFiltersOrABadListIsRefused) {
    const std::string launch = "COM3@,0,GYRO_T0115.raw,";
    const struct {
        std::vector<std::string> arguments;
        std::string box;
    } cases[] = {
        {{"--only=GGA", "--drop=GSV", launch}, std::string(kOnlyAndDropText) + "."},
        {{"--drop=GSV", "--retime", launch, "--only=GGA"}, std::string(kOnlyAndDropText) + "."},
        {{"--only=G.A", launch},
         "Invalid sentence list: 'G.A' is no sentence formatter or address (letters and digits, "
         "as GGA or GPGGA)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        boxes_->Clear();
        auto replayer = MakeDialog(c.arguments);
        EXPECT_FALSE(replayer->ReplayLaunchArgument());
        EXPECT_EQ(DialogBoxes(), std::vector<std::string>{c.box});
        EXPECT_FALSE(replayer->PortOpen());
        EXPECT_TRUE(SelectedCategories(*replayer).empty());
    }

    boxes_->Clear();
    SetEnv("ZYLExe", "/opt/zyl/bin/");
    auto saver = MakeDialog();
    Controls(saver).portCombo.SetCurSel(2);
    Controls(saver).sentenceList->setText("GGA;RMC");
    Select(*saver, {"GYRO"}, "T0115");
    saver->SaveSelections();
    EXPECT_EQ(DialogBoxes(),
              std::vector<std::string>{ReadSentenceList(Mode::kOnly, "GGA;RMC").error});
    EXPECT_NE(DialogBoxes()[0].find("'GGA;RMC'"), std::string::npos);
    EXPECT_EQ(SelectedCategories(*saver), std::vector<std::string>{"GYRO"});
    EXPECT_FALSE(std::filesystem::exists(BatchFile()));
}

}  // namespace
}  // namespace sondrel::test
