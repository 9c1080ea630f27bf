// The application's global objects. They live in one file so that they are
// constructed in this order and destroyed in the reverse one: the text object
// records the start-up video mode and restores it last; the keyboard routine
// is installed before the main program and removed after it.
#include "app/app.h"

Hangul Han;
class Key Key;
Pcx256 Pcx(0x13);
Screen Scr(7);

namespace app {

int x1 = 0, y1 = 0;
int x2 = 15, y2 = 31;
int ox1 = 0, oy1 = 0, ox2 = 15, oy2 = 31;
int dx = 15, dy = 31;
int y = 180;
int oy = 180;
char buf[100];

std::int8_t bar1 = 0;
std::int8_t bar2 = 0;
std::int8_t c1 = 0;
std::int8_t c2 = 0;
std::int8_t boxColor = 0;

int pictureWidth = 320, pictureHeight = 200;

char infile[14];
std::string help;
std::string title;
std::string cwd;

int xSize = 16, ySize = 16;
std::int8_t step = 1;
char file[13];
std::int8_t pal[768];

}  // namespace app
