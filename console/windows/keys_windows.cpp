// The console keyboard on Windows: the C runtime's _kbhit and _getch, which
// read the console's input unechoed and give an extended key as a lead code
// (0 or 224) and then its second code. _getch turns the console's input
// mode off for the length of a read and back on after it; a run ended
// during a read (Ctrl-Break, the console closed) gets it back from a
// control handler. Without a console there is no key to read.
#include "console/keys.h"

#include "console/stream.h"

#include <conio.h>
#include <windows.h>

namespace con {
namespace {

HANDLE console = nullptr; // nullptr: not yet looked for
DWORD saved_mode = 0;
volatile LONG reading = 0;

BOOL WINAPI restore_mode(DWORD)
{
    if (reading != 0)
        SetConsoleMode(console, saved_mode);
    return FALSE; // the run ends as it would have
}

bool have_console()
{
    if (console == nullptr) {
        console =
            CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD mode;
        if (console != INVALID_HANDLE_VALUE && !GetConsoleMode(console, &mode)) {
            CloseHandle(console);
            console = INVALID_HANDLE_VALUE;
        }
        if (console != INVALID_HANDLE_VALUE)
            SetConsoleCtrlHandler(restore_mode, TRUE);
    }
    return console != INVALID_HANDLE_VALUE;
}

} // namespace

bool key_waiting() { return have_console() && _kbhit() != 0; }

int key_read()
{
    std_out().flush();
    std_err().flush();
    if (!have_console())
        return -1;
    GetConsoleMode(console, &saved_mode);
    reading = 1;
    const int code = _getch();
    reading = 0;
    return code;
}

} // namespace con
