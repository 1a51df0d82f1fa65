/*
 * Builds the catalogue and bulk-adds it to two lists in a dialog, then prints the marker that
 * tells the timing parent it is ready.
 */
#include "bench/catalogue/fill_child.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <cstdio>

#include "controls/list_box.h"
#include "session/catalogue.h"

namespace sondrel::bench {

namespace {

void FillList(QListWidget& widget, bool sorted, const std::vector<std::string>& texts) {
    ListBox list;
    list.Attach(&widget, sorted);
    list.AddStrings(texts);
}

}  // namespace

int RunFillChild(int argc, char** argv, const std::string& dataRoot) {
    QApplication app(argc, argv);
    QDialog dialog;
    // Declared after the dialog so that they are destroyed first: the layout makes them its
    // children, and a dialog going first would delete these stack objects.
    QListWidget categories;
    QListWidget timeStamps;
    categories.setSelectionMode(QAbstractItemView::MultiSelection);
    auto* layout = new QHBoxLayout(&dialog);  // owned by the dialog
    layout->addWidget(&categories);
    layout->addWidget(&timeStamps);

    const Catalogue catalogue = BuildCatalogue(dataRoot + "SondrelData/");
    FillList(categories, false, catalogue.categories);
    FillList(timeStamps, true, catalogue.timeStamps);
    dialog.show();
    QApplication::processEvents();
    // Comes after the fill and the event pass, so the time measured up to the marker includes
    // both.
    std::fprintf(stderr, "%s categories=%zu timeStamps=%zu files=%zu\n", kReadyMarker,
                 catalogue.categories.size(), catalogue.timeStamps.size(), catalogue.files.size());
    std::fflush(stderr);
    return 0;
}

}  // namespace sondrel::bench
