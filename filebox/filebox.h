// The file chooser box with its directory list (the file-name helpers are
// in filename.h).
#pragma once

// An entry is "<" and a directory's 8.3 name, or a file's: 14 bytes hold
// the longest with its terminating zero.
extern char dir[100][14];
extern int numFile;
extern int startNum;
extern int crntNum;

// What DirBox draws, relative to its corner (x, y): the box and its shadow,
// the working directory's name on the top edge, the list, and under it the
// current entry's own (long) name.
inline constexpr int kDirBoxLeft = 0;
inline constexpr int kDirBoxTop = -12;
inline constexpr int kDirBoxRight = 122;
inline constexpr int kDirBoxBottom = 128;

void MakeList(const char* mask);
int DirBox(char* file, int x, int y, const char* mask);
void Cap(char* str);
