#pragma once

#include <QString>
#include <string_view>

namespace carnetix {

// A stored field as an export writes it: the code page decoded, and every
// control character but TAB a blank, so that an escape sequence or a bell
// kept in the book never reaches the program that reads the file.
QString exportText(std::string_view field);

} // namespace carnetix
