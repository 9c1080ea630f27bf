// File-name helpers: a new extension for an 8.3 name, and the wildcard form
// of a name without a base name.
#pragma once

void ChangeFileExt(const char* InFile, char* OutFile, const char* OutExtendName);
void InsertAll(char* Filename);
