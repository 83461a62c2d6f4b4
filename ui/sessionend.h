#pragma once

namespace carnetix {

class TForm1;

// Saves the phone book when the desktop session ends or the process is asked
// to stop (SIGTERM, SIGHUP): the main window closes as by its close box, but
// a failed save puts the list in a rescue file instead of keeping it open.
void saveAtSessionEnd(TForm1 *form);

} // namespace carnetix
