// The file chooser box with its directory list, and file-name helpers.
#pragma once

extern char dir[100][13];
extern int numFile;
extern int startNum;
extern int crntNum;

void MakeList(const char* mask);
int DirBox(char* file, int x, int y, const char* mask);
void Cap(char* str);

void ChangeFileExt(const char* InFile, char* OutFile, const char* OutExtendName);
void InsertAll(char* Filename);
