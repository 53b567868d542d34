// The function signature table: one row per built-in function id (0 to 297),
// in id order, giving the argument counts and the result type that the
// compiler checks when it compiles a call.
//
// Every row's id equals its row index except row 160 (ASC), which holds id 90
// (CTOA): a call of ASC compiles to a call of function 90, whose signature is
// the same.  Ids with optional arguments get an argument-count push before the
// call item.
#pragma once

#include <cstdint>
#include <span>

#include "expr/expression_type.h"

namespace kor::expr {

constexpr int function_id_count = 298;

// Function ids by name: X(Name, id), named after the function's keywords
// (every keyword of an id has its entry); ids without a keyword are UnnamedN.
#define KOR_FUNCTION_IDS(X) \
  X(Upper, 0)               \
  X(Rtrim, 1)               \
  X(Trim, 1)                \
  X(Ltrim, 2)               \
  X(Str, 3)                 \
  X(Substr, 4)              \
  X(Time, 5)                \
  X(Chr, 6)                 \
  X(Getvideo, 7)            \
  X(Space, 8)               \
  X(Dtoc, 9)                \
  X(Dtok, 10)               \
  X(Dtos, 10)               \
  X(Type, 11)               \
  X(Filesec, 12)            \
  X(Midstr, 13)             \
  X(Lpad, 14)               \
  X(Iif, 15)                \
  X(Button, 16)             \
  X(Soundex, 17)            \
  X(Extract, 18)            \
  X(Toname, 19)             \
  X(Tomoney, 20)            \
  X(Fieldname, 21)          \
  X(Rat, 22)                \
  X(Unnamed23, 23)          \
  X(Ltoc, 24)               \
  X(Procname, 25)           \
  X(Center, 26)             \
  X(Rtjust, 27)             \
  X(Username, 28)           \
  X(Station, 29)            \
  X(Dfltdrv, 30)            \
  X(Getvar, 31)             \
  X(Getenv, 32)             \
  X(Version, 33)            \
  X(Iifc, 34)               \
  X(Lower, 35)              \
  X(Errprg, 36)             \
  X(Message, 37)            \
  X(Right, 38)              \
  X(Dbf, 39)                \
  X(Filename, 39)           \
  X(Ndx, 40)                \
  X(Confirm, 41)            \
  X(Warning, 42)            \
  X(Mem, 43)                \
  X(Memory, 43)             \
  X(Cmonth, 44)             \
  X(Dbfmenu, 45)            \
  X(Cdow, 46)               \
  X(Stuff, 47)              \
  X(Left, 48)               \
  X(Esc, 49)                \
  X(Dupchar, 50)            \
  X(Replicate, 50)          \
  X(Readvar, 51)            \
  X(Window, 52)             \
  X(Alltrim, 53)            \
  X(Transform, 54)          \
  X(Date, 55)               \
  X(Ctod, 56)               \
  X(Iifd, 57)               \
  X(Eof, 58)                \
  X(Bof, 59)                \
  X(Deleted, 60)            \
  X(Prnflg, 61)             \
  X(Nrange, 62)             \
  X(Mouse, 63)              \
  X(Empty, 64)              \
  X(Slock, 65)              \
  X(Longyear, 66)           \
  X(Acopy, 67)              \
  X(Samemonth, 68)          \
  X(Relock, 69)             \
  X(Afields, 70)            \
  X(Afill, 71)              \
  X(Ntol, 72)               \
  X(Sameweek, 73)           \
  X(Iifl, 74)               \
  X(Chkkey, 75)             \
  X(Flock, 76)              \
  X(Lock, 77)               \
  X(Rlock, 77)              \
  X(Found, 78)              \
  X(Isalpha, 79)            \
  X(Iscolor, 80)            \
  X(Isupper, 81)            \
  X(Islower, 82)            \
  X(Errcode, 83)            \
  X(Error, 83)              \
  X(Unnamed84, 84)          \
  X(Recno, 85)              \
  X(Len, 86)                \
  X(At, 87)                 \
  X(Int, 88)                \
  X(Val, 89)                \
  X(Ctoa, 90)               \
  X(Rank, 90)               \
  X(Row, 91)                \
  X(Col, 92)                \
  X(Dow, 93)                \
  X(Day, 94)                \
  X(Month, 95)              \
  X(Year, 96)               \
  X(Procline, 97)           \
  X(Selected, 98)           \
  X(Fcount, 99)             \
  X(Lastkey, 100)           \
  X(Inkey, 101)             \
  X(Pageno, 102)            \
  X(Min, 103)               \
  X(Max, 104)               \
  X(Lastrec, 105)           \
  X(Reccount, 105)          \
  X(Reclen, 106)            \
  X(Recsize, 106)           \
  X(Updated, 107)           \
  X(Pagelth, 108)           \
  X(Event, 109)             \
  X(Prntstat, 110)          \
  X(Disptype, 111)          \
  X(Vmenu, 112)             \
  X(Hmenu, 113)             \
  X(Retrycnt, 114)          \
  X(Timeout, 115)           \
  X(Prow, 116)              \
  X(Log, 117)               \
  X(Log10, 118)             \
  X(Exp, 119)               \
  X(Nate, 120)              \
  X(Frac, 121)              \
  X(Sqrt, 122)              \
  X(Waitcnt, 123)           \
  X(Pi, 124)                \
  X(Sin, 125)               \
  X(Cos, 126)               \
  X(Tan, 127)               \
  X(Arcsin, 128)            \
  X(Asin, 128)              \
  X(Acos, 129)              \
  X(Arccos, 129)            \
  X(Arctan, 130)            \
  X(Atan, 130)              \
  X(Abs, 131)               \
  X(Round, 132)             \
  X(Agetfields, 133)        \
  X(Fclose, 134)            \
  X(Fcreate, 135)           \
  X(Diskspace, 136)         \
  X(Ferror, 137)            \
  X(Fopen, 138)             \
  X(Userstat, 139)          \
  X(Getno, 140)             \
  X(Os, 141)                \
  X(File, 142)              \
  X(Lton, 143)              \
  X(Keystrokes, 144)        \
  X(Sayvideo, 145)          \
  X(Fgets, 146)             \
  X(Woy, 147)               \
  X(Iifn, 148)              \
  X(Fputs, 149)             \
  X(Fread, 150)             \
  X(Fwrite, 151)            \
  X(Lupdate, 152)           \
  X(Filesize, 153)          \
  X(Pcol, 154)              \
  X(Mod, 155)               \
  X(Fseek, 156)             \
  X(Selfile, 157)           \
  X(Bitand, 158)            \
  X(Bitor, 159)             \
  X(Asc, 160)               \
  X(Random, 161)            \
  X(Unnamed162, 162)        \
  X(Readkey, 163)           \
  X(Showerror, 164)         \
  X(Ismusic, 165)           \
  X(Workdir, 166)           \
  X(Curdir, 167)            \
  X(Currentdir, 167)        \
  X(Bitnot, 168)            \
  X(Testand, 169)           \
  X(Testor, 170)            \
  X(Setbit, 171)            \
  X(Bitreset, 172)          \
  X(Tstring, 173)           \
  X(Days, 174)              \
  X(Timetosec, 175)         \
  X(Daytosec, 176)          \
  X(Seconds, 177)           \
  X(Ascan, 178)             \
  X(Adir, 179)              \
  X(Autodata, 180)          \
  X(Isdde, 181)             \
  X(Senddata, 182)          \
  X(Request, 183)           \
  X(Contact, 184)           \
  X(Stopdata, 185)          \
  X(Mrow, 186)              \
  X(Mcol, 187)              \
  X(Frontwindow, 188)       \
  X(Sint86, 189)            \
  X(Nint86, 190)            \
  X(Chkevent, 191)          \
  X(Ismouse, 192)           \
  X(Getstruct, 193)         \
  X(Putstruct, 194)         \
  X(Getscroll, 195)         \
  X(Setscroll, 196)         \
  X(Bsearch, 197)           \
  X(Dtor, 198)              \
  X(Rtod, 199)              \
  X(Dmy, 200)               \
  X(Mdy, 201)               \
  X(Seek, 202)              \
  X(Sign, 203)              \
  X(Floor, 204)             \
  X(Ceiling, 205)           \
  X(Unnamed206, 206)        \
  X(Unnamed207, 207)        \
  X(Unnamed208, 208)        \
  X(Unnamed209, 209)        \
  X(Unnamed210, 210)        \
  X(Unnamed211, 211)        \
  X(Descend, 212)           \
  X(Doserror, 213)          \
  X(Rrectangle, 214)        \
  X(Freadstr, 215)          \
  X(Unnamed216, 216)        \
  X(Unnamed217, 217)        \
  X(Indexext, 218)          \
  X(Indexkey, 219)          \
  X(Indexord, 220)          \
  X(Unnamed221, 221)        \
  X(Memoedit, 222)          \
  X(Memoline, 223)          \
  X(Memoread, 224)          \
  X(Memotran, 225)          \
  X(Memowrit, 226)          \
  X(Mlcount, 227)           \
  X(Neterr, 228)            \
  X(Netname, 229)           \
  X(Nextkey, 230)           \
  X(Readexit, 231)          \
  X(Readins, 232)           \
  X(Unnamed233, 233)        \
  X(Agetstr, 234)           \
  X(Unnamed235, 235)        \
  X(Unnamed236, 236)        \
  X(Setprc, 237)            \
  X(Strtran, 238)           \
  X(Tone, 239)              \
  X(Used, 240)              \
  X(Unnamed241, 241)        \
  X(Toint, 242)             \
  X(Word, 242)              \
  X(Tonum, 243)             \
  X(Unnamed244, 244)        \
  X(Todate, 245)            \
  X(Tostring, 246)          \
  X(Unnamed247, 247)        \
  X(Hardcr, 248)            \
  X(Isize, 249)             \
  X(Unnamed250, 250)        \
  X(Iexpand, 251)           \
  X(Makerectangle, 252)     \
  X(Trackrect, 253)         \
  X(Pixrows, 254)           \
  X(Pixcols, 255)           \
  X(Toprow, 256)            \
  X(Topcol, 257)            \
  X(Botrow, 258)            \
  X(Botcol, 259)            \
  X(Pointinrectangle, 260)  \
  X(Getint, 261)            \
  X(Getnum, 262)            \
  X(Getlong, 263)           \
  X(Putint, 264)            \
  X(Putnum, 265)            \
  X(Putlong, 266)           \
  X(Fileedit, 267)          \
  X(Wrow, 268)              \
  X(Wcol, 269)              \
  X(Wwidth, 270)            \
  X(Wlength, 271)           \
  X(Compile, 272)           \
  X(Execute, 273)           \
  X(Gettoken, 274)          \
  X(Backtoken, 275)         \
  X(Like, 276)              \
  X(Trapcursor, 277)        \
  X(Trackline, 278)         \
  X(Getsysenv, 279)         \
  X(Putsysenv, 280)         \
  X(Dllstring, 281)         \
  X(Dlldouble, 282)         \
  X(Dllinteger, 283)        \
  X(Dlllong, 284)           \
  X(Hwnd, 285)              \
  X(Getclipboard, 286)      \
  X(Putclipboard, 287)      \
  X(Isclipboard, 288)       \
  X(Getdata, 289)           \
  X(Putdata, 290)           \
  X(Textwidth, 291)         \
  X(Textheight, 292)        \
  X(Screenheight, 293)      \
  X(Screenwidth, 294)       \
  X(Isseltext, 295)         \
  X(Getseltext, 296)        \
  X(Storetext, 297)

namespace fn {
#define KOR_FUNCTION_ID_ENUM(name, id) k##name = id,
enum FunctionId : int { KOR_FUNCTION_IDS(KOR_FUNCTION_ID_ENUM) };
#undef KOR_FUNCTION_ID_ENUM
}  // namespace fn

struct FunctionSignature {
  int16_t id;           // the id the call compiles to
  uint8_t required;     // arguments that must be present
  uint8_t optional;     // further arguments that may follow; 0 means none
  int16_t result_type;  // one of expr_type::*
};

// All 298 rows, indexed by function id.
std::span<const FunctionSignature> function_signatures();

// The row for an id, or nullptr when the id is outside 0..297.
const FunctionSignature* function_signature(int id);

// The primary name of an id (the first of its names in byte order, e.g.
// "RTRIM" for id 1), "#84" and the like for an id without a name, "#?" for an
// id outside the table.  The text stays valid for the life of the program.
const char* function_name(int id);

}  // namespace kor::expr
