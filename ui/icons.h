#pragma once

#include <QIcon>
#include <QList>

namespace carnetix {

// The main image list: 21 pictures of 16 x 16 for menus and rows.
// Image 0 is the plain row (a closed book), image 1 the marked row (open).
namespace Icon {
enum : int {
    RowBook = 0,
    MarkedBook = 1,
    Add = 2,
    Delete = 3,
    Save = 4,
    Help = 5,
    Phone = 6,
    Mail = 7,
    Door = 8,
    Folder = 9,
    Person = 10,
    Language = 11,
    Edit = 12,
    Search = 13,
    Bug = 14,
    About = 15,
    Update = 16,
    Clock = 17,
    Settings = 18,
    Internet = 19,
    Tools = 20,
    Count = 21
};
}

const QList<QIcon> &mainImageList();
// The single picture of the filter list's rows (a curved arrow).
const QIcon &filterRowIcon();
// Contacts coming into the book and going out of it.
const QIcon &importIcon();
const QIcon &exportIcon();

} // namespace carnetix
