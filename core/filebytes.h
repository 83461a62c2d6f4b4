#pragma once

#include "core/podvector.h"

#include <QString>
#include <cstddef>
#include <limits>

class QFile;

namespace carnetix {

// The rest of an open file in one buffer, whatever size the file reports (it
// may grow meanwhile, or report none). Stops once it holds more than limit
// bytes, so a caller with a limit sees a larger file as limit + 1 bytes.
// Throws FileOpenError naming path when a read fails.
ByteBuffer readFileBytes(QFile &file, const QString &path,
                         std::size_t limit = std::numeric_limits<std::size_t>::max() - 1);

// Opens path for reading only when it is a regular file, judged on the opened
// file: a FIFO, a device or a socket would block or never end, so it is
// refused at once (NotRegularFileError), as is a folder (FileOpenError).
void openRegularFile(QFile &file, const QString &path);

// Writes all of data to the descriptor, going on after a signal and after a
// short write; false on an error.
bool writeAllTo(int fd, const char *data, std::size_t size);

// openRegularFile, then readFileBytes.
ByteBuffer readRegularFile(const QString &path,
                           std::size_t limit = std::numeric_limits<std::size_t>::max() - 1);

} // namespace carnetix
