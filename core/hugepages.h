#pragma once

namespace carnetix {

// Puts the heap's large blocks on huge pages for the whole program, Qt's
// views included: in a virtual machine the first touch of each 4 KiB page
// can cost more than the work done on it, and a million-row list touches
// tens of thousands. The C library reads that setting only when a program
// starts, so this starts the program once more with it set, before anything
// else has run. Returns only when it did not restart (already set, or not
// possible).
void restartWithHugePages(char **argv);

} // namespace carnetix
