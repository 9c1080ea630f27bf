// The application: global objects, start-up and shutdown, the region
// selection loop and its three commands.
#pragma once

#include <cstdint>
#include <string>

#include "han/han.h"
#include "key/key.h"
#include "pcx/pcx.h"
#include "screen/screen.h"

// The four global objects, constructed in this order (globals.cpp).
extern Hangul Han;
extern class Key Key;
extern Pcx256 Pcx;
extern Screen Scr;

namespace app {

// Selection box: the second corner is the one the arrows move; the first
// follows it at the offset (dx, dy).
extern int x1, y1;
extern int x2, y2;
extern int ox1, oy1, ox2, oy2;  // corners as last drawn
extern int dx, dy;
extern int y;   // top row of the size read-out: 180 or 1
extern int oy;  // y when the read-out was last considered
extern char buf[100];

// Interface colours: palette indices nearest to fixed RGB triples.
extern std::int8_t bar1;
extern std::int8_t bar2;
extern std::int8_t c1;
extern std::int8_t c2;
// XOR colour of the selection box: c2, unless that is 0, which would not show.
extern std::int8_t boxColor;

// What the current picture covers of the background frame, from its top left.
extern int pictureWidth, pictureHeight;

extern char infile[14];  // the save name, kept between saves
extern std::string help;   // full path of the help picture
extern std::string title;  // full path of the start-up picture
extern std::string cwd;    // working directory at start

// State of the main program shared by the loop and the commands.
extern int xSize, ySize;  // box size last shown in the read-out
extern std::int8_t step;  // arrow-key step
extern char file[13];     // name chosen in the file chooser
extern std::int8_t pal[768];  // colours saved around the help screen

// The main program from its command line to its return: start-up, the
// selection loop, shutdown.
int Run(int argc, char* argv[]);
// The region selection loop: its start, then passes until one ends it.
void SelectionLoop();
// Before the first pass: keys pressed so far are forgotten and the first box
// is drawn.
void StartSelectionLoop();
// One pass of the loop; false when its exit test ended the loop. Between
// passes the screen holds the background, the read-out and the XOR box.
bool SelectionPass();
void PutData();
// Takes the size of the picture just read into the background frame, cut
// to the frame; a picture that could not be read leaves the whole cleared
// frame as the picture (width or height 0).
void NotePicture(int width, int height);
void SaveRegion();
void LoadPicture();
// Replaces the picture as F3 does: the screen fades out, read(path) puts the
// new picture into the cleared background frame and its colours into the
// DAC and palette, the picture fades in and the interface colours are
// searched again.
void ShowPicture(const char* path, void (*read)(const char* path));
// A 256-colour PCX picture read by the kit's loader into the background
// frame, its size noted: Load's result.
int LoadPcx(const char* path);
// A picture of any format the system reads into the background frame, its
// colours into the DAC and palette: PCX files through the kit's own loader,
// the others through the picture conversion driver. 0, or -1 with the reason.
int ReadPicture(const char* path, std::string& reason);
// Start-up step 7: the picture named on the command line, or the start-up
// picture when none is named (null). A named picture that cannot be read
// ends the program with a message and exit status 1.
void LoadStartPicture(const char* name);
// A file dropped on the window: loaded as F3 loads a picture, and its
// directory becomes the current one.
void OpenDroppedPicture(const char* path);
void HelpScreen();
// Counts the number at the end of a file name's base name on (by 1) or
// back (by -1): TILE07.PCX -> TILE08.PCX, TILE9 -> TILE10, A -> A1; false,
// the name unchanged, when the base name would outgrow 8 characters or the
// whole name len bytes, and when there is nothing to count back.
bool CountName(char* name, int by, int len);
void SearchColors();
void Tone(unsigned hz, unsigned ms);
// A key that ended a dialog acts again only after it has been released.
void IgnoreUntilReleased(std::uint8_t key);

}  // namespace app
