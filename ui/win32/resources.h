// The ids of the program's resources, shared by pelnor.rc and the code.
// Numbered, so that the program icon comes first and the shell shows it.
#pragma once

#define PELNOR_PROGRAM_ICON 1
#define PELNOR_HELP_ICON 2
#define PELNOR_HOST_ICON_ANSWERED 3
#define PELNOR_HOST_ICON_SILENT 4
