// The PC that gawi runs on: BIOS video, VGA memory and DAC ports, PC speaker,
// timer, keyboard interrupt and BIOS data area, DOS files, far heap.
//
// Everything above platform/ is written as for a real-mode DOS program and
// reaches the machine only through this header. The machine works from the
// first call on, also during static initialisation, and shuts itself down
// after the last global object has been destroyed.
//
// Service map
//   INT 10h AH=00h/0Fh   BiosSetMode / BiosGetMode
//   A000h:0000h          vram (mode 13h frame, 320 x 200, one byte a pixel)
//   3C7h (W)             DAC read index
//   3C8h (W)             DAC write index
//   3C9h (R/W)           DAC data, R, G, B per entry, auto-advance after B
//   60h (R)              keyboard controller data: the scan code of this IRQ
//   INT 9                getvect / setvect; the BIOS routine chains last
//   0040h:0017h          bda.shift_state (BIOS shift-state word)
//   0040h:001Ah/001Ch    bda.buffer_head / bda.buffer_tail
//   INT 1Ah AH=00h       BiosTicks
//   INT 33h              Mouse* (the mouse driver)
//   trash                the desktop's trash, for a delete that can be undone
//
// Interrupts are delivered only at service points: delay, BusyWait and Idle.
// A loop that polls key state must call Idle on every pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// ---- Video -----------------------------------------------------------------

inline constexpr int kFrameBytes = 64000;

// Mode-13h video memory: a fixed address for the whole run, so that pointers
// to it can be initialised statically.
extern unsigned char vram[kFrameBytes];

// INT 10h function 0Fh: AL as the BIOS reports it (bit 7 set when the mode
// was entered with bit 7, that is without clearing memory).
std::uint8_t BiosGetMode();
// INT 10h function 00h. Loads the mode's default DAC colours; clears the
// screen unless bit 7 of mode is set. Modes 3, 7 and 13h at least.
void BiosSetMode(std::uint8_t mode);

// ---- I/O ports -------------------------------------------------------------

void outportb(std::uint16_t port, std::uint8_t value);
std::uint8_t inportb(std::uint16_t port);
// REP OUTSB / REP INSB: count bytes to or from one port, in order, as that
// many outportb or inportb calls would (a whole DAC in one transfer).
void outportsb(std::uint16_t port, const std::uint8_t* bytes, unsigned count);
void inportsb(std::uint16_t port, std::uint8_t* bytes, unsigned count);

// ---- Speaker and timing ----------------------------------------------------

void sound(unsigned hz);
void nosound();
void delay(unsigned ms);
// One pass of an empty counting loop `counts` times (palette effects). Each
// count costs a fixed fraction of a microsecond; counts <= 0 cost nothing.
void BusyWait(int counts);
// One pass of a loop that polls without pause: lets pending interrupts in and
// waits at most about a millisecond.
void Idle();

// BIOS timer ticks since the machine started, about 18.2 a second (INT 1Ah
// function 00h, without the wrap at midnight).
std::uint32_t BiosTicks();

// ---- Mouse driver (INT 33h) ------------------------------------------------

// Positions are screen pixels, 0-319 and 0-199 in mode 13h. The pointer is
// the host's own: it is never drawn into video memory.
inline constexpr int kMouseLeft = 0;    // button numbers
inline constexpr int kMouseRight = 1;
inline constexpr int kMouseMiddle = 2;
// Function 00h: the driver as at start (pointer hidden, at the middle of the
// screen, its range the whole screen, all counters cleared); the number of
// buttons, 0 when there is no mouse.
int MouseReset();
void MouseShow();  // 01h: one MouseShow undoes one MouseHide
void MouseHide();  // 02h
// 03h: the buttons held (bit n for button n) and the pointer's position.
unsigned MouseStatus(int* x, int* y);
void MouseSetPosition(int x, int y);  // 04h, held inside the range
// 05h and 06h: how often a button went down (up) since the last call for
// it, and where the pointer was the last time.
unsigned MousePresses(int button, int* x, int* y);
unsigned MouseReleases(int button, int* x, int* y);
// 07h and 08h: the pointer stays within min..max (swapped when reversed).
void MouseSetRangeX(int min, int max);
void MouseSetRangeY(int min, int max);
// 0Bh: the motion since the last call, in pixels (also beyond the range).
void MouseMotion(int* dx, int* dy);
// The wheel extension (03h, BH): steps since the last call, positive
// towards the user (scrolling down).
int MouseWheel();

// ---- Interrupts ------------------------------------------------------------

using InterruptHandler = void (*)();

InterruptHandler getvect(int interrupt);
void setvect(int interrupt, InterruptHandler handler);
void disable();
void enable();

// The BIOS data area fields that the keyboard services use.
struct BiosDataArea {
  std::uint16_t shift_state;   // 0040h:0017h
  std::uint16_t buffer_head;   // 0040h:001Ah, offset into segment 0040h
  std::uint16_t buffer_tail;   // 0040h:001Ch
  std::uint16_t buffer[16];    // 0040h:001Eh .. 003Dh, char + scan words
};
extern volatile BiosDataArea bda;

// ---- DOS files by handle ---------------------------------------------------

// Access modes of open (the host C library owns the usual O_ macro names).
inline constexpr int kRead = 0x0001;
inline constexpr int kWrite = 0x0002;
inline constexpr int kReadWrite = 0x0004;
inline constexpr int kCreate = 0x0100;
inline constexpr int kTruncate = 0x0200;
inline constexpr int kExclusive = 0x0400;
// With kCreate and kWrite: the bytes written replace the file of that name
// only when close succeeds. Until then the old file stays whole; a write that
// fails or stores fewer bytes than it was given spoils the handle, and close
// then keeps the old file and returns -1. A link keeps pointing at the file,
// which keeps its permission bits, owner and other links. A file that this
// user may not write is not opened.
inline constexpr int kReplace = 0x0800;
inline constexpr int kBinary = 0x8000;
// Permission of a created file.
inline constexpr unsigned kPermRead = 0x0100;
inline constexpr unsigned kPermWrite = 0x0080;
// Origins of lseek.
inline constexpr int kSeekStart = 0;
inline constexpr int kSeekCurrent = 1;
inline constexpr int kSeekEnd = 2;

// Paths are DOS paths: optional drive letter and colon (C: is the host's
// root), backslashes or slashes, components matched without regard to case,
// 8.3 aliases accepted. Names with characters DOS forbids fail.
int open(const char* path, int access, unsigned permission = 0);
int read(int handle, void* buffer, unsigned count);     // bytes read, or -1
int write(int handle, const void* buffer, unsigned count);  // bytes written, or -1
long lseek(int handle, long offset, int origin);          // new offset, or -1
long filelength(int handle);                              // bytes, or -1
int close(int handle);                                    // 0, or -1 when it failed
int rename(const char* from, const char* to);              // 0, or -1
int remove(const char* path);                              // 0, or non-zero
// Moves a file to the desktop's trash, from where the user can restore it:
// 0, or -1 when no trash can take it (or remove would refuse it).
int trash(const char* path);

// ---- DOS files by stream ---------------------------------------------------

struct FILE;
FILE* fopen(const char* path, const char* mode);   // "rb" at least
std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream);
int fclose(FILE* stream);                          // null stream: does nothing

// ---- Directories -----------------------------------------------------------

inline constexpr int FA_RDONLY = 0x01;
inline constexpr int FA_HIDDEN = 0x02;
inline constexpr int FA_SYSTEM = 0x04;
inline constexpr int FA_DIREC = 0x10;
inline constexpr int FA_ARCH = 0x20;

// Which directory entry a listing returned: the entry itself, so a link is
// told apart from the file it points to.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

struct ffblk {
  char ff_reserved[21];  // the search's own state
  char ff_attrib;
  std::uint16_t ff_ftime;
  std::uint16_t ff_fdate;
  std::int32_t ff_fsize;
  char ff_name[13];      // 8.3 name, upper case
  // Beyond DOS: the entry's identity and its own (long, UTF-8) name.
  FileId ff_id;
  char ff_longname[256];
};

// Drive and directory, e.g. "C:\PICS"; null when it does not fit in size.
char* getcwd(char* buffer, int size);
int chdir(const char* path);                       // 0, or -1
int findfirst(const char* pattern, ffblk* block, int attrib);  // 0 = found
int findnext(ffblk* block);                                    // 0 = found
// True when path still names the entry that a listing gave as id (a name
// can come to lead to another file, or none, after it was listed).
bool IsEntry(const char* path, const FileId& id);

// The DOS path of the running executable (the real file, links resolved);
// argv0 is used only when the system cannot tell.
const char* ProgramPath(const char* argv0);

// ---- Messages and the command line -----------------------------------------

// A line for the person at the desktop about the file `path`, on the standard
// error device (DOS handle 2, which the desktop's log or the terminal shows):
// "gawi: NAME: what", NAME being the file as the host names it. A null `what`
// gives the system's reason why the file cannot be opened for reading, such
// as "No such file or directory".
void FileMessage(const char* path, const char* what);

// The command line read the host's way: -h/--help prints `usage`, and
// -V/--version prints `version`, on the standard output, and the program ends
// with status 0; an unknown option, or a second operand, prints a complaint
// and `usage` on the standard error and ends it with status 2. Returns the
// one operand, or null when there is none.
const char* ReadCommandLine(int argc, char* argv[], const char* usage, const char* version);

// ---- The host's window -----------------------------------------------------

// The picture on display, by its DOS path: a host with windows shows the
// file's name in the window's title, as a multitasker let a DOS program name
// its window. Elsewhere it does nothing.
void SetTitle(const char* path);

// ---- Pictures from the desktop ---------------------------------------------

// The DOS path of a host file named on the command line (relative names are
// taken from the directory the program started in); null when no such file
// can be reached, with errno telling why.
const char* CommandLinePath(const char* argument);

// A mailbox that the window fills when a file is dropped on it: the DOS path
// of the first file dropped since the last call, or null. The text stays
// valid until the next call.
const char* TakeDroppedFile();

// Picture conversion driver: reads a picture file of any common format (PNG,
// GIF, BMP, TGA, JPEG, WebP, QOI, TIFF, PCX of other depths, ...) into the
// top left of a 320 x 200 frame, cut to the frame (the rest of the frame is
// left as it is), and its colours into 256 entries of 6-bit red, green and
// blue. An indexed picture keeps its own indices and colours (a transparent
// entry too); another picture of at most 256 colours keeps its colours; one
// with more is reduced to 256, dithered. In the last two, transparent pixels
// take entry 0, which is then black, and partly transparent ones are laid
// over black. 0, or -1 with the reason in PictureError.
// The part of the picture shown, cut to the frame, goes into *width and
// *height.
int ReadPicture(const char* path, unsigned char* screen, std::int8_t* colours, int* width, int* height);
// Why the last ReadPicture failed: one short line of text.
const char* PictureError();

// ---- Memory and program end ------------------------------------------------

void* farmalloc(unsigned long bytes);   // null when no memory is left
void farfree(void* block);
[[noreturn]] void exit(int status);     // runs the global objects' destructors

}  // namespace pc
