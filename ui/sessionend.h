#pragma once

namespace carnetix {

class TForm1;

// Saves the phone book when the desktop session ends or the process is asked
// to stop (SIGTERM, SIGHUP): the main window closes exactly as by its close box.
void saveAtSessionEnd(TForm1 *form);

} // namespace carnetix
