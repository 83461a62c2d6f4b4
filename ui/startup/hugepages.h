#pragma once

namespace carnetix {

// Puts the heap's large blocks on huge pages for the whole program, Qt's
// views included: in a virtual machine the first touch of each 4 KiB page
// can cost more than the work done on it, and a million-row list touches
// tens of thousands. The C library reads that setting only when a program
// starts, so this starts the program once more with it set, before anything
// else has run.
//
// The restarted program gets the user's environment back at once, so the
// programs it starts (the Help menu's tools) see what the user set, not the
// setting. CARNETIX_HUGE_PAGES=0 turns the restart off; a GLIBC_TUNABLES that
// already names the setting is left as the user wrote it. Returns only when
// it did not restart.
void restartWithHugePages(char **argv);

// The variable that turns the restart off when it holds "0".
inline constexpr char HugePagesSwitch[] = "CARNETIX_HUGE_PAGES";

} // namespace carnetix
