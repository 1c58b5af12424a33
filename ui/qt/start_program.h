// The program's start and exit.
#pragma once

#include <cstdint>
#include <functional>

namespace pelnor {

class AddressPort;
class EchoPort;
class EventPort;
class MainWindow;

// The main routine: the toolkit, the scan globals and their release at exit,
// the main window and the main loop. Gives 0 once the loop has ended. Only
// Qt's own arguments (such as -platform) are looked at.
std::int32_t StartProgram(int argc, char** argv);

// The toolkit's own texts (an edit box's menu, the save dialog) in the chosen
// table's language: Qt's Chinese catalogue, by its name, for the Chinese
// window, whatever else the user's list names; none for another language.
// Gives whether a catalogue is in use; without the file Qt speaks English.
bool SpeakToolkitInChosenLanguage();

// The language of the user's list (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), for
// the scan logic and the toolkit alike; before the first window.
void ChooseUsersLanguage();

// Everything after the toolkit: the scan globals, the exit routine, the main
// window on the system ports, and the main loop. `shown` runs once the window
// is shown, before the loop starts (test drivers use it).
std::int32_t RunMainWindow(const std::function<void(MainWindow&)>& shown = {});
// The same on the given ports.
std::int32_t RunMainWindow(EchoPort& echo, AddressPort& addresses, EventPort& events,
                           const std::function<void(MainWindow&)>& shown = {});

}  // namespace pelnor
