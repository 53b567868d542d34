#include "expr/function_signatures.h"

#include <array>
#include <string>

#include "expr/keyword_tables.h"

namespace kor::expr {
namespace {

using namespace expr_type;

// {id, required, optional, result type}; the comment gives the row index and
// the names that map to it.
constexpr std::array<FunctionSignature, function_id_count> signatures{{
    {0, 1, 0, character},     // 0 UPPER
    {1, 1, 0, character},     // 1 RTRIM, TRIM
    {2, 1, 0, character},     // 2 LTRIM
    {3, 1, 2, character},     // 3 STR
    {4, 2, 1, character},     // 4 SUBSTR
    {5, 0, 1, character},     // 5 TIME
    {6, 1, 0, character},     // 6 CHR
    {7, 0, 0, numeric},       // 7 GETVIDEO
    {8, 1, 0, character},     // 8 SPACE
    {9, 1, 0, character},     // 9 DTOC
    {10, 1, 0, character},    // 10 DTOK, DTOS
    {11, 1, 0, character},    // 11 TYPE
    {12, 1, 0, numeric},      // 12 FILESEC
    {13, 3, 0, character},    // 13 MIDSTR
    {14, 3, 0, character},    // 14 LPAD
    {15, 3, 0, any},          // 15 IIF
    {16, 0, 0, character},    // 16 BUTTON
    {17, 1, 0, character},    // 17 SOUNDEX
    {18, 3, 0, character},    // 18 EXTRACT
    {19, 1, 0, character},    // 19 TONAME
    {20, 1, 2, character},    // 20 TOMONEY
    {21, 1, 0, character},    // 21 FIELDNAME
    {22, 2, 0, numeric},      // 22 RAT
    {23, 0, 0, character},    // 23 (no name)
    {24, 1, 0, character},    // 24 LTOC
    {25, 0, 0, character},    // 25 PROCNAME
    {26, 2, 3, character},    // 26 CENTER
    {27, 2, 0, character},    // 27 RTJUST
    {28, 0, 1, character},    // 28 USERNAME
    {29, 0, 1, character},    // 29 STATION
    {30, 0, 0, character},    // 30 DFLTDRV
    {31, 1, 0, character},    // 31 GETVAR
    {32, 1, 0, character},    // 32 GETENV
    {33, 0, 0, character},    // 33 VERSION
    {34, 3, 0, character},    // 34 IIFC
    {35, 1, 0, character},    // 35 LOWER
    {36, 0, 0, character},    // 36 ERRPRG
    {37, 2, 0, logical},      // 37 MESSAGE
    {38, 2, 0, character},    // 38 RIGHT
    {39, 0, 0, character},    // 39 DBF, FILENAME
    {40, 1, 0, character},    // 40 NDX
    {41, 1, 0, logical},      // 41 CONFIRM
    {42, 3, 0, numeric},      // 42 WARNING
    {43, 0, 0, numeric},      // 43 MEM, MEMORY
    {44, 1, 0, character},    // 44 CMONTH
    {45, 0, 3, character},    // 45 DBFMENU
    {46, 1, 0, character},    // 46 CDOW
    {47, 4, 0, character},    // 47 STUFF
    {48, 2, 0, character},    // 48 LEFT
    {49, 1, 0, character},    // 49 ESC
    {50, 2, 0, character},    // 50 DUPCHAR, REPLICATE
    {51, 0, 0, character},    // 51 READVAR
    {52, 0, 0, character},    // 52 WINDOW
    {53, 1, 0, character},    // 53 ALLTRIM
    {54, 2, 0, character},    // 54 TRANSFORM
    {55, 0, 0, date},         // 55 DATE
    {56, 1, 0, date},         // 56 CTOD
    {57, 3, 0, date},         // 57 IIFD
    {58, 0, 1, logical},      // 58 EOF
    {59, 0, 1, logical},      // 59 BOF
    {60, 0, 0, logical},      // 60 DELETED
    {61, 0, 0, logical},      // 61 PRNFLG
    {62, 3, 0, logical},      // 62 NRANGE
    {63, 0, 0, logical},      // 63 MOUSE
    {64, 1, 0, logical},      // 64 EMPTY
    {65, 1, 0, logical},      // 65 SLOCK
    {66, 0, 1, logical},      // 66 LONGYEAR
    {67, 2, 3, numeric},      // 67 ACOPY
    {68, 2, 0, logical},      // 68 SAMEMONTH
    {69, 0, 10, logical},     // 69 RELOCK
    {70, 1, 3, logical},      // 70 AFIELDS
    {71, 2, 2, logical},      // 71 AFILL
    {72, 1, 0, logical},      // 72 NTOL
    {73, 2, 0, logical},      // 73 SAMEWEEK
    {74, 3, 0, logical},      // 74 IIFL
    {75, 0, 0, logical},      // 75 CHKKEY
    {76, 0, 0, logical},      // 76 FLOCK
    {77, 0, 0, logical},      // 77 LOCK, RLOCK
    {78, 0, 0, logical},      // 78 FOUND
    {79, 1, 0, logical},      // 79 ISALPHA
    {80, 0, 0, logical},      // 80 ISCOLOR
    {81, 1, 0, logical},      // 81 ISUPPER
    {82, 1, 0, logical},      // 82 ISLOWER
    {83, 0, 0, numeric},      // 83 ERRCODE, ERROR
    {84, 0, 1, numeric},      // 84 (no name)
    {85, 0, 1, numeric},      // 85 RECNO
    {86, 1, 0, numeric},      // 86 LEN
    {87, 2, 0, numeric},      // 87 AT
    {88, 1, 0, numeric},      // 88 INT
    {89, 1, 0, numeric},      // 89 VAL
    {90, 1, 0, numeric},      // 90 CTOA, RANK
    {91, 0, 0, numeric},      // 91 ROW
    {92, 0, 0, numeric},      // 92 COL
    {93, 1, 0, numeric},      // 93 DOW
    {94, 1, 0, numeric},      // 94 DAY
    {95, 1, 0, numeric},      // 95 MONTH
    {96, 1, 0, numeric},      // 96 YEAR
    {97, 0, 0, numeric},      // 97 PROCLINE
    {98, 0, 1, numeric},      // 98 SELECTED
    {99, 0, 0, numeric},      // 99 FCOUNT
    {100, 0, 0, numeric},     // 100 LASTKEY
    {101, 0, 1, numeric},     // 101 INKEY
    {102, 1, 0, numeric},     // 102 PAGENO
    {103, 2, 0, numeric},     // 103 MIN
    {104, 2, 0, numeric},     // 104 MAX
    {105, 0, 1, numeric},     // 105 LASTREC, RECCOUNT
    {106, 0, 1, numeric},     // 106 RECLEN, RECSIZE
    {107, 0, 1, logical},     // 107 UPDATED
    {108, 0, 1, numeric},     // 108 PAGELTH
    {109, 0, 0, numeric},     // 109 EVENT
    {110, 1, 0, numeric},     // 110 PRNTSTAT
    {111, 0, 0, numeric},     // 111 DISPTYPE
    {112, 0, 0, numeric},     // 112 VMENU
    {113, 0, 0, numeric},     // 113 HMENU
    {114, 0, 1, numeric},     // 114 RETRYCNT
    {115, 0, 1, numeric},     // 115 TIMEOUT
    {116, 0, 1, numeric},     // 116 PROW
    {117, 1, 0, numeric},     // 117 LOG
    {118, 1, 0, numeric},     // 118 LOG10
    {119, 1, 0, numeric},     // 119 EXP
    {120, 0, 0, numeric},     // 120 NATE
    {121, 1, 0, numeric},     // 121 FRAC
    {122, 1, 0, numeric},     // 122 SQRT
    {123, 0, 1, numeric},     // 123 WAITCNT
    {124, 0, 0, numeric},     // 124 PI
    {125, 1, 0, numeric},     // 125 SIN
    {126, 1, 0, numeric},     // 126 COS
    {127, 1, 0, numeric},     // 127 TAN
    {128, 1, 0, numeric},     // 128 ARCSIN, ASIN
    {129, 1, 0, numeric},     // 129 ACOS, ARCCOS
    {130, 1, 0, numeric},     // 130 ARCTAN, ATAN
    {131, 1, 0, numeric},     // 131 ABS
    {132, 1, 1, numeric},     // 132 ROUND
    {133, 1, 1, numeric},     // 133 AGETFIELDS
    {134, 1, 0, logical},     // 134 FCLOSE
    {135, 1, 1, logical},     // 135 FCREATE
    {136, 0, 1, numeric},     // 136 DISKSPACE
    {137, 0, 0, numeric},     // 137 FERROR
    {138, 1, 1, numeric},     // 138 FOPEN
    {139, 0, 1, numeric},     // 139 USERSTAT
    {140, 0, 1, numeric},     // 140 GETNO
    {141, 0, 0, character},   // 141 OS
    {142, 1, 0, logical},     // 142 FILE
    {143, 1, 0, numeric},     // 143 LTON
    {144, 0, 1, numeric},     // 144 KEYSTROKES
    {145, 0, 0, numeric},     // 145 SAYVIDEO
    {146, 3, 0, numeric},     // 146 FGETS
    {147, 2, 0, numeric},     // 147 WOY
    {148, 3, 0, numeric},     // 148 IIFN
    {149, 2, 0, numeric},     // 149 FPUTS
    {150, 3, 0, numeric},     // 150 FREAD
    {151, 3, 0, numeric},     // 151 FWRITE
    {152, 0, 0, numeric},     // 152 LUPDATE
    {153, 1, 0, numeric},     // 153 FILESIZE
    {154, 0, 1, numeric},     // 154 PCOL
    {155, 2, 0, numeric},     // 155 MOD
    {156, 2, 1, numeric},     // 156 FSEEK
    {157, 0, 0, character},   // 157 SELFILE
    {158, 2, 0, numeric},     // 158 BITAND
    {159, 2, 0, numeric},     // 159 BITOR
    {90, 1, 0, numeric},      // 160 ASC
    {161, 0, 1, numeric},     // 161 RANDOM
    {162, 0, 0, logical},     // 162 (no name)
    {163, 0, 0, numeric},     // 163 READKEY
    {164, 2, 0, numeric},     // 164 SHOWERROR
    {165, 0, 0, logical},     // 165 ISMUSIC
    {166, 0, 0, character},   // 166 WORKDIR
    {167, 0, 1, character},   // 167 CURDIR, CURRENTDIR
    {168, 1, 0, numeric},     // 168 BITNOT
    {169, 2, 0, logical},     // 169 TESTAND
    {170, 2, 0, logical},     // 170 TESTOR
    {171, 2, 0, numeric},     // 171 SETBIT
    {172, 2, 0, numeric},     // 172 BITRESET
    {173, 2, 0, character},   // 173 TSTRING
    {174, 1, 0, numeric},     // 174 DAYS
    {175, 1, 0, numeric},     // 175 TIMETOSEC
    {176, 1, 0, numeric},     // 176 DAYTOSEC
    {177, 0, 0, numeric},     // 177 SECONDS
    {178, 2, 2, numeric},     // 178 ASCAN
    {179, 1, 1, numeric},     // 179 ADIR
    {180, 1, 0, logical},     // 180 AUTODATA
    {181, 0, 0, logical},     // 181 ISDDE
    {182, 2, 0, logical},     // 182 SENDDATA
    {183, 1, 0, character},   // 183 REQUEST
    {184, 0, 0, logical},     // 184 CONTACT
    {185, 1, 0, logical},     // 185 STOPDATA
    {186, 0, 1, numeric},     // 186 MROW
    {187, 0, 1, numeric},     // 187 MCOL
    {188, 0, 0, character},   // 188 FRONTWINDOW
    {189, 1, 6, character},   // 189 SINT86
    {190, 1, 6, numeric},     // 190 NINT86
    {191, 0, 0, numeric},     // 191 CHKEVENT
    {192, 0, 0, logical},     // 192 ISMOUSE
    {193, 3, 0, any},         // 193 GETSTRUCT
    {194, 3, 0, logical},     // 194 PUTSTRUCT
    {195, 1, 0, numeric},     // 195 GETSCROLL
    {196, 2, 0, numeric},     // 196 SETSCROLL
    {197, 2, 1, numeric},     // 197 BSEARCH
    {198, 1, 0, numeric},     // 198 DTOR
    {199, 1, 0, numeric},     // 199 RTOD
    {200, 1, 0, character},   // 200 DMY
    {201, 1, 0, character},   // 201 MDY
    {202, 1, 1, logical},     // 202 SEEK
    {203, 1, 0, numeric},     // 203 SIGN
    {204, 1, 0, numeric},     // 204 FLOOR
    {205, 1, 0, numeric},     // 205 CEILING
    {206, 2, 0, numeric},     // 206 (no name)
    {207, 2, 0, logical},     // 207 (no name)
    {208, 2, 0, numeric},     // 208 (no name)
    {209, 2, 0, logical},     // 209 (no name)
    {210, 0, 0, character},   // 210 (no name)
    {211, 2, 0, logical},     // 211 (no name)
    {212, 1, 0, character},   // 212 DESCEND
    {213, 0, 0, numeric},     // 213 DOSERROR
    {214, 6, 2, logical},     // 214 RRECTANGLE
    {215, 2, 0, character},   // 215 FREADSTR
    {216, 1, 0, character},   // 216 (no name)
    {217, 2, 0, numeric},     // 217 (no name)
    {218, 0, 0, character},   // 218 INDEXEXT
    {219, 1, 0, character},   // 219 INDEXKEY
    {220, 0, 0, numeric},     // 220 INDEXORD
    {221, 2, 0, logical},     // 221 (no name)
    {222, 1, 5, character},   // 222 MEMOEDIT
    {223, 3, 0, character},   // 223 MEMOLINE
    {224, 1, 0, character},   // 224 MEMOREAD
    {225, 1, 2, character},   // 225 MEMOTRAN
    {226, 2, 0, character},   // 226 MEMOWRIT
    {227, 2, 0, numeric},     // 227 MLCOUNT
    {228, 0, 0, logical},     // 228 NETERR
    {229, 0, 0, character},   // 229 NETNAME
    {230, 0, 0, numeric},     // 230 NEXTKEY
    {231, 0, 1, logical},     // 231 READEXIT
    {232, 0, 1, logical},     // 232 READINS
    {233, 2, 0, logical},     // 233 (no name)
    {234, 1, 0, character},   // 234 AGETSTR
    {235, 2, 0, logical},     // 235 (no name)
    {236, 0, 0, character},   // 236 (no name)
    {237, 2, 0, logical},     // 237 SETPRC
    {238, 2, 3, character},   // 238 STRTRAN
    {239, 2, 0, logical},     // 239 TONE
    {240, 0, 1, logical},     // 240 USED
    {241, 1, 0, numeric},     // 241 (no name)
    {242, 1, 0, numeric},     // 242 TOINT, WORD
    {243, 1, 0, numeric},     // 243 TONUM
    {244, 1, 0, date},        // 244 (no name)
    {245, 1, 0, numeric},     // 245 TODATE
    {246, 1, 0, character},   // 246 TOSTRING
    {247, 2, 0, logical},     // 247 (no name)
    {248, 1, 0, character},   // 248 HARDCR
    {249, 3, 0, numeric},     // 249 ISIZE
    {250, 2, 0, logical},     // 250 (no name)
    {251, 2, 0, logical},     // 251 IEXPAND
    {252, 4, 0, date},        // 252 MAKERECTANGLE
    {253, 4, 0, date},        // 253 TRACKRECT
    {254, 0, 0, numeric},     // 254 PIXROWS
    {255, 0, 0, numeric},     // 255 PIXCOLS
    {256, 1, 0, numeric},     // 256 TOPROW
    {257, 1, 0, numeric},     // 257 TOPCOL
    {258, 1, 0, numeric},     // 258 BOTROW
    {259, 1, 0, numeric},     // 259 BOTCOL
    {260, 3, 0, numeric},     // 260 POINTINRECTANGLE
    {261, 2, 0, numeric},     // 261 GETINT
    {262, 2, 0, numeric},     // 262 GETNUM
    {263, 2, 0, numeric},     // 263 GETLONG
    {264, 3, 2, logical},     // 264 PUTINT
    {265, 3, 0, logical},     // 265 PUTNUM
    {266, 3, 0, logical},     // 266 PUTLONG
    {267, 6, 0, logical},     // 267 FILEEDIT
    {268, 0, 0, numeric},     // 268 WROW
    {269, 0, 0, numeric},     // 269 WCOL
    {270, 0, 0, numeric},     // 270 WWIDTH
    {271, 0, 0, numeric},     // 271 WLENGTH
    {272, 1, 0, logical},     // 272 COMPILE
    {273, 1, 0, logical},     // 273 EXECUTE
    {274, 5, 0, numeric},     // 274 GETTOKEN
    {275, 5, 0, numeric},     // 275 BACKTOKEN
    {276, 2, 0, logical},     // 276 LIKE
    {277, 1, 0, logical},     // 277 TRAPCURSOR
    {278, 4, 0, date},        // 278 TRACKLINE
    {279, 1, 0, logical},     // 279 GETSYSENV
    {280, 1, 0, logical},     // 280 PUTSYSENV
    {281, 2, 20, character},  // 281 DLLSTRING
    {282, 2, 20, numeric},    // 282 DLLDOUBLE
    {283, 2, 20, numeric},    // 283 DLLINTEGER
    {284, 2, 20, numeric},    // 284 DLLLONG
    {285, 0, 0, numeric},     // 285 HWND
    {286, 3, 0, logical},     // 286 GETCLIPBOARD
    {287, 1, 0, logical},     // 287 PUTCLIPBOARD
    {288, 1, 0, logical},     // 288 ISCLIPBOARD
    {289, 1, 0, logical},     // 289 GETDATA
    {290, 1, 0, logical},     // 290 PUTDATA
    {291, 3, 0, numeric},     // 291 TEXTWIDTH
    {292, 3, 0, numeric},     // 292 TEXTHEIGHT
    {293, 1, 0, numeric},     // 293 SCREENHEIGHT
    {294, 1, 0, numeric},     // 294 SCREENWIDTH
    {295, 0, 0, logical},     // 295 ISSELTEXT
    {296, 0, 0, character},   // 296 GETSELTEXT
    {297, 1, 0, logical},     // 297 STORETEXT
}};

constexpr bool ids_follow_rows() {
  for (int i = 0; i < function_id_count; ++i) {
    const int expected = i == fn::kAsc ? fn::kCtoa : i;
    if (signatures[i].id != expected) return false;
  }
  return true;
}
static_assert(ids_follow_rows(), "signature rows must be in id order");

// Primary names by id, taken from the function keyword table: the first row
// in table order that carries the id.  Ids no keyword maps to get "#<id>".
const std::array<std::string, function_id_count>& primary_names() {
  static const std::array<std::string, function_id_count> names = [] {
    std::array<std::string, function_id_count> result;
    for (const KeywordRow& row : function_table()) {
      if (function_row_class(row.value) != function_token_class) continue;
      const int id = function_row_id(row.value);
      if (id < function_id_count && result[id].empty()) result[id] = row.word;
    }
    for (int id = 0; id < function_id_count; ++id) {
      if (result[id].empty()) result[id] = "#" + std::to_string(id);
    }
    return result;
  }();
  return names;
}

}  // namespace

std::span<const FunctionSignature> function_signatures() {
  return signatures;
}

const FunctionSignature* function_signature(int id) {
  if (id < 0 || id >= function_id_count) return nullptr;
  return &signatures[id];
}

const char* function_name(int id) {
  if (id < 0 || id >= function_id_count) return "#?";
  return primary_names()[id].c_str();
}

}  // namespace kor::expr
