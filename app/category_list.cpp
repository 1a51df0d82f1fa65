/*
 * Shows categories sorted by name yet hands their rows back in the catalogue's order. Adding
 * stores each item's catalogue place as item data, and the row functions sort row numbers by that
 * stored place, so the order on screen does not affect their result.
 */
#include "app/category_list.h"

#include <QListWidget>
#include <algorithm>
#include <numeric>

#include "platform/text.h"

namespace sondrel {

namespace {

constexpr int kCataloguePlaceRole = Qt::UserRole + 1;

int CataloguePlace(const ListBox& list, int row) {
    const QVariant place = list.Widget()->item(row)->data(kCataloguePlaceRole);
    return place.isValid() ? place.toInt() : row;
}

}  // namespace

void ShowCategoriesSorted(ListBox& list, const std::vector<std::string>& catalogueOrder) {
    std::vector<int> places(catalogueOrder.size());
    std::iota(places.begin(), places.end(), 0);
    // Sorts indexes, not texts, so each text's origin survives: Wind, Depth, Gyro gives places 1,
    // 2, 0 and shows Depth, Gyro, Wind.
    std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
        return text::CompareNoCase(catalogueOrder[static_cast<std::size_t>(a)],
                                   catalogueOrder[static_cast<std::size_t>(b)]) < 0;
    });
    std::vector<std::string> shown;
    shown.reserve(places.size());
    for (const int place : places) shown.push_back(catalogueOrder[static_cast<std::size_t>(place)]);
    // Taken before adding, because the new rows and places both count on from the items already
    // there.
    const int first = list.GetCount();
    list.AddStrings(shown);
    for (std::size_t i = 0; i < places.size(); ++i) {
        list.Widget()
            ->item(first + static_cast<int>(i))
            ->setData(kCataloguePlaceRole, first + places[i]);
    }
}

std::vector<int> RowsInCatalogueOrder(const ListBox& list) {
    std::vector<int> rows(static_cast<std::size_t>(list.GetCount()));
    std::iota(rows.begin(), rows.end(), 0);
    // With stored places 1, 2, 0 the rows come back as 2, 0, 1.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return CataloguePlace(list, a) < CataloguePlace(list, b);
    });
    return rows;
}

std::vector<int> SelectedRowsInCatalogueOrder(const ListBox& list) {
    std::vector<int> selected;
    for (const int row : RowsInCatalogueOrder(list)) {
        if (list.GetSel(row)) selected.push_back(row);
    }
    return selected;
}

}  // namespace sondrel
