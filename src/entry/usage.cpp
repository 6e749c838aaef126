#include "entry/options.h"

const char kVersion[] = "particles " PARTICLES_VERSION;

const char kUsage[] =
    "Usage: particles [OPTION]...\n"
    "Snow, fireworks, fountains and a swirl on a 640x480, 16-colour screen.\n"
    "\n"
    "Keys: s snow, f fireworks, u fountains, a swirl (each toggles); Esc quits.\n"
    "In the window Alt+Enter toggles full screen. Unpaced it runs as fast as the\n"
    "machine goes; --fps 60 shows it at the pace it was made for.\n"
    "At the end it prints FPS: and the frame count divided by the running time\n"
    "in whole seconds, the seconds rounded first: 150 frames at --fps 60 take\n"
    "about 2.48 s, counted as 2, and print FPS: 75.\n"
    "\n"
    "Options:\n"
// The Windows build's help lists what it takes: no terminal, no X.
#ifdef _WIN32
    "  --display KIND   auto (default), window or headless\n"
#else
    "  --display KIND   auto (default), window, terminal or headless\n"
    "  --terminal-mode MODE  how the terminal shows the screen: auto (default:\n"
    "                   pictures where the terminal shows them, else cells),\n"
    "                   sixel, kitty, braille or blocks; with --display\n"
    "                   terminal, which a graphical session needs (there auto\n"
    "                   opens a window)\n"
#endif
    "  --fps N          at most N frames a second (default: as fast as it goes;\n"
    "                   60 with --screensaver or in a given window)\n"
    "  --seed N         seed the random numbers with N (0 to 4294967295)\n"
    "  --effects LETTERS     the effects on from the first frame (default sfua):\n"
    "                   s snow, f fireworks, u fountains, a swirl, each once,\n"
    "                   or none; given more than once, only the effects every\n"
    "                   value names; their keys still toggle them\n"
    "  --frames N       end after frame N, as if Esc were pressed (N >= 1)\n"
    "  --keys LIST      type keys: FRAME:KEY items, comma-separated; KEY is one\n"
    "                   character, Esc, or #N for the code N (0 to 255)\n"
    "                   (given more than once, the lists add up)\n"
    "  --dump FILE.png  write the final screen as a PNG picture\n"
    "  --record FILE.gif     record the run as an animated GIF (the name must\n"
    "                   end in .gif)\n"
    "  --record-every K      one GIF frame for every K frames (default 2)\n"
    "  --save-run FILE  write the options that replay this run exactly\n"
    "  --replay FILE    run again the run saved in FILE by --save-run; other\n"
    "                   options (--display, --record...) may stand beside it\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "Window options:\n"
    "  --fullscreen     start full screen, the mouse pointer hidden\n"
    "  --screensaver    full screen; any key, click or pointer move ends the run\n"
#ifndef _WIN32
    "                   (in a terminal: any key)\n"
#endif
    "  --scale MODE     integer (default): whole factors, centred on black;\n"
    "                   fit: fill the window, keeping the 4:3 shape\n"
#ifdef _WIN32
    "  --window-id HWND draw into the window HWND (decimal or 0x hex) instead\n"
    "                   of opening one, as the screensaver's preview does\n"
#else
    "  --renderer KIND  auto (default): OpenGL where a GPU renders it, else the\n"
    "                   program draws through shared memory, as software\n"
    "                   OpenGL (llvmpipe) would take far more CPU; gpu or\n"
    "                   software: that way whatever the machine has\n"
    "  --window-id ID   draw into the X window ID (decimal or 0x hex) instead of\n"
    "                   opening one, as xscreensaver asks through the\n"
    "                   environment variable XSCREENSAVER_WINDOW\n"
    "  --root           draw into the root window (the desktop's background)\n"
#endif
    "\n"
    "Exit status: 0 after Esc or --frames, 1 when no display opens, 2 for bad\n"
    "arguments, 3 when an output file or standard output cannot be written,\n"
#ifdef _WIN32
    "203 when memory runs out; after a clean end on Ctrl+C, Ctrl+Break or the\n"
    "console window's closing, 3221225786 (0xC000013A), the status Windows\n"
    "gives a console program that Ctrl+C ends.\n";
#else
    "203 when memory runs out; after a clean end on SIGINT (Ctrl-C), SIGQUIT,\n"
    "SIGTERM or SIGHUP the program dies by that signal (status 128+N).\n";
#endif
