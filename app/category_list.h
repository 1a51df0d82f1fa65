// The category list shows its categories A-Z while the dialog keeps reading them in the
// catalogue's order.
//
// The catalogue lists the categories in the data directory's own order, and that order is part
// of the dialog's rules: a launch argument's category is the first item, in that order, that
// begins with its text; the selected categories become the run's feeds, and a saved selection's
// files, in that order. The list sorts them for the eye only: each item keeps its place in the
// catalogue (kCataloguePlaceRole), and every rule reads the list through the rows in catalogue
// order, so a saved selection and a batch line resolve exactly as they always have.
#pragma once

#include <string>
#include <vector>

#include "controls/list_box.h"

namespace sondrel {

// Adds `catalogueOrder` to `list` (an unsorted one) sorted A-Z (letters compared ignoring case;
// equal texts keep their order), each item keeping its place in the catalogue, after any item
// already there.
void ShowCategoriesSorted(ListBox& list, const std::vector<std::string>& catalogueOrder);

// The list's rows in catalogue order; an item added without a place counts as at its row.
std::vector<int> RowsInCatalogueOrder(const ListBox& list);

// The selected rows in catalogue order.
std::vector<int> SelectedRowsInCatalogueOrder(const ListBox& list);

}  // namespace sondrel
