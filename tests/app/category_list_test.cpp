// The category list shows A-Z; the dialog reads it in the catalogue's order.
#include "app/category_list.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include "app/status_view.h"
#include "session/catalogue.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/pseudo_terminal.h"

namespace sondrel::test {
namespace {

// Checks that one list keeps two orders: its rows stand A-Z, while readers get the entries in the
// order the catalogue gave them. The first two tests fill a bare list box and turn row numbers
// into texts, so that an order of rows can be compared as an order of names. The dialog test
// follows the catalogue's order further, through a Start on a pseudo terminal, to the rows of the
// feed table.
std::vector<std::string> Texts(const ListBox& list, const std::vector<int>& rows) {
    std::vector<std::string> texts;
    for (const int row : rows) texts.push_back(list.GetText(row));
    return texts;
}

std::vector<int> AllRows(const ListBox& list) {
    std::vector<int> rows;
    for (int row = 0; row < list.GetCount(); ++row) rows.push_back(row);
    return rows;
}

TEST(CategoryList, ShowsAToZAndReadsInCatalogueOrder) {
    QListWidget widget;
    ListBox list;
    list.Attach(&widget, false);
    // The lower-case "gyro" must land between GPS and MRU, so the sort ignores case; by byte value
    // it would follow WIND. The empty name sorts first yet is still read last.
    const std::vector<std::string> catalogue = {"WIND", "GPS", "MRU", "ECHOSOUNDER", "gyro", ""};
    ShowCategoriesSorted(list, catalogue);
    EXPECT_EQ(Texts(list, AllRows(list)),
              (std::vector<std::string>{"", "ECHOSOUNDER", "GPS", "gyro", "MRU", "WIND"}));
    EXPECT_EQ(Texts(list, RowsInCatalogueOrder(list)), catalogue);
    // The operator picks WIND, ECHOSOUNDER and GPS, in any order: the dialog reads them in the
    // catalogue's.
    for (const std::string text : {"WIND", "ECHOSOUNDER", "GPS"}) {
        list.SetSel(list.FindString(-1, text));
    }
    // The picked rows are 5, 1 and 2 in the A-Z list. The expected reading is 5, 2, 1, which
    // matches neither the order of picking nor the order of rows.
    EXPECT_EQ(Texts(list, SelectedRowsInCatalogueOrder(list)),
              (std::vector<std::string>{"WIND", "GPS", "ECHOSOUNDER"}));
}

TEST(CategoryList, ItemsAddedWithoutAPlaceReadInListOrder) {
    QListWidget widget;
    ListBox list;
    list.Attach(&widget, false);
    list.AddStrings({"B", "A"});
    // B and A are already in the list without a catalogue place, so they stay in front unsorted.
    // Only D and C are sorted, behind them, and the rows are read as 0, 1, 3, 2.
    ShowCategoriesSorted(list, {"D", "C"});
    EXPECT_EQ(Texts(list, AllRows(list)), (std::vector<std::string>{"B", "A", "C", "D"}));
    EXPECT_EQ(Texts(list, RowsInCatalogueOrder(list)),
              (std::vector<std::string>{"B", "A", "D", "C"}));
}

class CategoryListDialogTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Set before the test body starts a dialog, and undone in TearDown before the base class
        // cleans up.
        com1_.emplace("SONDREL_COM1", pty_.SlavePath());
    }
    void TearDown() override {
        com1_.reset();
        DialogTest::TearDown();
    }
    PseudoTerminal pty_;
    std::optional<ScopedEnv> com1_;
};

// Start-up shows the data directory's categories A-Z; a Start on all of them plays the feeds in
// the directory's order, as the catalogue lists them.
TEST_F(CategoryListDialogTest, StartUpShowsAToZAndStartKeepsTheCataloguesOrder) {
    for (const std::string category : {"WIND", "GPS", "MRU", "ECHOSOUNDER"}) {
        AddRawFile(category + "_1.raw", RawRecord(0, "$" + category));
    }
    auto dialog = StartDialog();
    const ListBox& list = Controls(dialog).categoryList;
    EXPECT_EQ(Texts(list, AllRows(list)),
              (std::vector<std::string>{"ECHOSOUNDER", "GPS", "MRU", "WIND"}));
    // The expected order is read from the same directory, not written out, because the directory
    // decides it.
    const Catalogue catalogue = BuildCatalogue(root_.Root() + "SondrelData/");
    ASSERT_EQ(catalogue.categories.size(), 4u);

    Select(*dialog, {"WIND", "GPS", "MRU", "ECHOSOUNDER"}, "1");
    dialog->StartSimulation();
    ASSERT_TRUE(dialog->PortOpen());
    QTableWidget& table = *Controls(dialog).feedTable;
    // Each feed's row names its category once its worker has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Empties the terminal while waiting, since a full buffer could hold up the feeds' writes.
        pty_.ReadAvailable();
        if (table.rowCount() != 4) return false;
        for (int row = 0; row < 4; ++row) {
            const QTableWidgetItem* feed = table.item(row, StatusView::kFeedColumn);
            if (feed == nullptr || feed->text().isEmpty()) return false;
        }
        return true;
    }));
    std::vector<std::string> feeds;
    for (int row = 0; row < 4; ++row) {
        // No null check is needed here: the wait above ended only once all four items existed.
        feeds.push_back(table.item(row, StatusView::kFeedColumn)->text().toStdString());
    }
    EXPECT_EQ(feeds, catalogue.categories);
    dialog->Exit();
}

}  // namespace
}  // namespace sondrel::test
