#pragma once

// particles.exe is built as a GUI program, so that started from Explorer,
// a shortcut or the screensaver service no console window flashes up.
// Started from a console (cmd, PowerShell, Windows Terminal), it writes
// its "FPS:" line and its messages there: it attaches to its parent's
// console. Standard handles that were handed over already (output
// redirected to a file or a pipe) are kept as they are. With no console
// and nothing handed over, output goes to NUL: writing it succeeds, and
// the run ends with its own status. Called first thing in the entry,
// before anything is written.
void AttachParentConsole();
