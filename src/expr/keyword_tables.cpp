/*
 * Turns a word of source text into a number through three constant keyword tables, one each for
 * commands, clauses and built-in functions. A KeywordMode picks the table, and lookup_keyword()
 * runs a binary search in it, with compare_prefix() deciding at each probe which half to keep.
 * Keywords may be shortened to four or more characters, and the first row that fits wins, so row
 * order affects results as well as speed. Compile-time checks hold each table in that order. There
 * is no mutable state, and the spans and row pointers handed out refer to static arrays, so they
 * stay valid for the whole program.
 */
#include "expr/keyword_tables.h"

#include <array>
#include <cstring>

namespace kor::expr {
namespace {

// Packs the function token class and a function id into one row value, which readers split again
// with function_row_class() and function_row_id(). The id is the row index in the signature table,
// not always the id that is compiled: ASC carries 160 here, and signature row 160 then leads to
// 90. Writing fn(90) for ASC instead would leave id 160 without a name and make ASC the primary
// name of 90, because it sorts before CTOA.
constexpr uint16_t fn(int id) { return function_row_value(function_token_class, id); }
// Packs a row for a word in the function table that is not a function call, so its number counts
// within its own token class: AND, OR and NOT are 0, 1 and 2 of class 5, while FALSE and TRUE are
// 0 and 1 of class 2. Such numbers overlap function ids, so a reader must test the class first.
// primary_names() does so; without that test AND, with number 0, would take the name of id 0 from
// UPPER.
constexpr uint16_t op(int token_class, int number) { return function_row_value(token_class, number); }

// Statement numbers by command keyword.
constexpr std::array<KeywordRow, command_row_count> commands{{
    {"ACCEPT", 39}, {"APPEND", 2}, {"ASK", 107}, {"AVERAGE", 81}, {"BEEP", 57}, {"BEGIN", 112},
    {"BREAK", 113}, {"BROWSE", 75}, {"CALCULATE", 94}, {"CALL", 83}, {"CANCEL", 82}, {"CASE", 32},
    {"CHAIN", 84}, {"CHANGE", 10}, {"CHDIR", 100}, {"CLEAR", 38}, {"CLOSE", 5}, {"COMMIT", 65},
    {"COMPUTE", 94}, {"CONTINUE", 31}, {"COPY", 8}, {"COUNT", 51}, {"CREATE", 0}, {"DEC", 61},
    {"DECLARE", 85}, {"DEFINE", 101}, {"DELETE", 14}, {"DESELECT", 78}, {"DIR", 77},
    {"DISABLE", 80}, {"DISPLAY", 1}, {"DO", 23}, {"DRAW", 96}, {"DROP", 5}, {"EDIT", 10},
    {"EJECT", 44}, {"ELSE", 21}, {"ELSEIF", 111}, {"ENABLE", 79}, {"END", 110}, {"ENDCASE", 34},
    {"ENDDO", 25}, {"ENDIF", 22}, {"ENDSCAN", 122}, {"ENDTEXT", 86}, {"ERASE", 37},
    {"EXECUTE", 106}, {"EXIT", 58}, {"EXTERNAL", 109}, {"FILL", 120}, {"FIND", 53}, {"FLUSH", 65},
    {"FOR", 114}, {"FUNCTION", 87}, {"GO", 15}, {"GOTO", 15}, {"HELP", 119}, {"HIDE", 124},
    {"IF", 20}, {"IGNORE", 64}, {"INC", 60}, {"INDEX", 45}, {"INPUT", 40}, {"INSERT", 98},
    {"JOIN", 18}, {"JUMP", 116}, {"KEYBOARD", 115}, {"LABEL", 88}, {"LIST", 55}, {"LOAD", 102},
    {"LOCATE", 30}, {"LOOP", 27}, {"MENU", 89}, {"MERGE", 72}, {"MOVE", 95}, {"NEXT", 118},
    {"NOTE", 49}, {"ON", 91}, {"OTHERWISE", 33}, {"PACK", 17}, {"PARAMETERS", 76}, {"PLAY", 97},
    {"PRIVATE", 74}, {"PROCEDURE", 92}, {"PUBLIC", 73}, {"QUIT", 9}, {"READ", 36}, {"READDDE", 103},
    {"RECALL", 16}, {"REINDEX", 54}, {"RELEASE", 46}, {"RENAME", 28}, {"REPLACE", 11},
    {"REPORT", 67}, {"RESTORE", 48}, {"RETRY", 63}, {"RETURN", 24}, {"RUN", 71}, {"SAVE", 47},
    {"SCAN", 121}, {"SEEK", 93}, {"SELECT", 3}, {"SET", 50}, {"SHOW", 123}, {"SKIP", 26},
    {"SORT", 12}, {"STORE", 13}, {"SUM", 19}, {"SUSPEND", 113}, {"TALK", 104}, {"TERMINATE", 105},
    {"TEXT", 70}, {"TOTAL", 68}, {"TYPE", 90}, {"UNLOCK", 62}, {"UNPEND", 99}, {"UPDATE", 6},
    {"USE", 4}, {"WAIT", 41}, {"WRUN", 108}, {"ZAP", 59},}};

// Clause numbers by clause keyword.
constexpr std::array<KeywordRow, clause_row_count> clauses{{
    {"A", 26}, {"ABOUT", 210}, {"ADDITIVE", 70}, {"ALIAS", 130}, {"ALL", 0}, {"ALTERNATE", 131},
    {"AMERICAN", 117}, {"ANSI", 114}, {"ARRAY", 234}, {"ARROW", 216}, {"ASCENDING", 10}, {"AT", 87},
    {"AUTOLOCK", 176}, {"AUTOSAVE", 169}, {"AUTOTALK", 209}, {"B", 27}, {"BARGRAPH", 228},
    {"BEFORE", 197}, {"BELL", 46}, {"BITMAP", 205}, {"BLANK", 25}, {"BOTTOM", 14}, {"BOX", 204},
    {"BREAK", 37}, {"BRITISH", 118}, {"BUTTON", 192}, {"C", 28}, {"CARRY", 19}, {"CASE", 135},
    {"CATALOG", 132}, {"CENTURY", 107}, {"CFUNCTION", 222}, {"CHAIN", 84}, {"CHANGE", 88},
    {"CHECK", 198}, {"CHECKBOX", 198}, {"CLEAR", 139}, {"COLOR", 100}, {"COMBO", 239},
    {"COMMAND", 133}, {"COMMON", 240}, {"CONFIRM", 52}, {"CONSOLE", 54}, {"COUNT", 140},
    {"CROSS", 217}, {"CURRENT", 90}, {"CURSOR", 215}, {"D", 29}, {"DATABASES", 60}, {"DATE", 141},
    {"DBF", 142}, {"DECIMALS", 93}, {"DEFAULT", 38}, {"DEFINE", 101}, {"DELETED", 143},
    {"DELIMITED", 18}, {"DELIMITERS", 77}, {"DESCENDING", 11}, {"DEVIATION", 17}, {"DEVICE", 66},
    {"DIF", 36}, {"DLL", 238}, {"DO", 23}, {"DOUBLE", 109}, {"E", 30}, {"ECHO", 177},
    {"EDITBOX", 214}, {"EMPTY", 82}, {"ENDTEXT", 75}, {"ERASE", 167}, {"ERROR", 175}, {"ESAY", 64},
    {"ESCAPE", 44}, {"EVENTMSK", 211}, {"EXACT", 48}, {"EXCEPT", 80}, {"EXCLUSIVE", 62},
    {"EXIT", 92}, {"EXPRESSION", 195}, {"EXTENDED", 83}, {"F", 31}, {"F1", 179}, {"F10", 188},
    {"F2", 180}, {"F3", 181}, {"F4", 182}, {"F5", 183}, {"F6", 184}, {"F7", 185}, {"F8", 186},
    {"F9", 187}, {"FIELDS", 136}, {"FILES", 24}, {"FILTER", 78}, {"FIND", 171}, {"FINGER", 219},
    {"FIXED", 89}, {"FLAGS", 137}, {"FONT", 206}, {"FOOTER", 68}, {"FOR", 2}, {"FORM", 73},
    {"FORMAT", 113}, {"FRAME", 221}, {"FREEZE", 138}, {"FRENCH", 115}, {"FROM", 8},
    {"FUNCTION", 94}, {"G", 32}, {"GERMAN", 116}, {"GET", 21}, {"GETS", 21}, {"GOTO", 170},
    {"GRAPHIC", 230}, {"GROUP", 127}, {"H", 33}, {"HAND", 218}, {"HEADING", 57}, {"HELP", 105},
    {"HIDE", 144}, {"HISTORY", 98}, {"HORIZONTAL", 202}, {"I", 34}, {"IMAGE", 205}, {"IN", 207},
    {"INCLUDE", 233}, {"INDEX", 166}, {"INPUT", 172}, {"INTEGER", 225}, {"INTENSITY", 59},
    {"INTO", 120}, {"ITALIAN", 119}, {"J", 35}, {"KEY", 108}, {"LABELS", 158}, {"LIFO", 61},
    {"LIKE", 79}, {"LINE", 43}, {"LISTBOX", 199}, {"LOCK", 145}, {"LOGICAL", 227}, {"LONG", 141},
    {"MARGIN", 42}, {"MASTER", 212}, {"MEM", 146}, {"MEMORY", 147}, {"MEMOWIDTH", 106},
    {"MENUS", 122}, {"MESSAGE", 148}, {"MODULE", 149}, {"MONEY", 20}, {"MOVE", 95}, {"NDX", 150},
    {"NDXEXP", 194}, {"NEXT", 1}, {"NOAPPEND", 134}, {"NOCASE", 61}, {"NOCLEAR", 76},
    {"NOEJECT", 110}, {"NOFOLLOW", 160}, {"NOMENU", 159}, {"NOSAVE", 235}, {"NUMBER", 224},
    {"OBJECT", 236}, {"OFF", 6}, {"ON", 12}, {"OPENMODE", 86}, {"ORDER", 71}, {"PAGENO", 152},
    {"PARAMETERS", 76}, {"PATH", 99}, {"PFUNCTION", 223}, {"PICTURE", 23}, {"PIECHART", 229},
    {"PIXEL", 129}, {"PLAIN", 112}, {"POINT", 213}, {"POPUP", 190}, {"PRG", 153}, {"PRIMARY", 26},
    {"PRINTER", 154}, {"PROCEDURE", 74}, {"PROFESSIONAL", 237}, {"PROGRAM", 153}, {"PROMPT", 155},
    {"PROTECT", 85}, {"PULLDOWN", 191}, {"QUERY", 156}, {"RADIOBUTTON", 200}, {"RANDOM", 81},
    {"RANGE", 121}, {"READ", 91}, {"RECORD", 4}, {"RELATION", 51}, {"REPLACE", 174},
    {"REPORT", 168}, {"REST", 5}, {"RETURNING", 24}, {"RIGHT", 168}, {"SAFETY", 50},
    {"SAMPLE", 157}, {"SAVE", 169}, {"SAY", 20}, {"SCATTERPLOT", 231}, {"SCOREBOARD", 97},
    {"SCREEN", 65}, {"SDF", 63}, {"SECONDARY", 27}, {"SEND", 148}, {"SEQUENCE", 232}, {"SIZE", 153},
    {"SOFTSEEK", 196}, {"SPOOL", 72}, {"STARTING", 189}, {"STATUS", 95}, {"STEP", 103},
    {"STRING", 226}, {"STRUCTURE", 3}, {"SUMMARY", 111}, {"SURPRISE", 220}, {"SYLK", 161},
    {"SYSTEM", 162}, {"TALK", 41}, {"TEXT", 163}, {"TIME", 5}, {"TITLES", 102}, {"TO", 7},
    {"TOP", 13}, {"TOPFORM", 69}, {"TXT", 163}, {"TYPE", 11}, {"TYPEAHEAD", 67}, {"UNIQUE", 84},
    {"USERS", 45}, {"USING", 23}, {"VALIDATE", 164}, {"VERTICAL", 201}, {"VIDEO", 49},
    {"VIDEORAM", 126}, {"VIEW", 101}, {"WAIT", 41}, {"WHEN", 2}, {"WHILE", 15}, {"WIDTH", 173},
    {"WINDOWS", 193}, {"WITH", 9}, {"WKS", 165},}};

// Built-in function names with their ids, and the operator words.
constexpr std::array<KeywordRow, function_row_count> functions{{
    {"ABS", fn(131)}, {"ACOPY", fn(67)}, {"ACOS", fn(129)}, {"ADIR", fn(179)}, {"AFIELDS", fn(70)},
    {"AFILL", fn(71)}, {"AGETFIELDS", fn(133)}, {"AGETSTR", fn(234)}, {"ALLTRIM", fn(53)},
    {"AND", op(5, 0)}, {"ARCCOS", fn(129)}, {"ARCSIN", fn(128)}, {"ARCTAN", fn(130)},
    {"ASC", fn(160)}, {"ASCAN", fn(178)}, {"ASIN", fn(128)}, {"AT", fn(87)}, {"ATAN", fn(130)},
    {"AUTODATA", fn(180)}, {"BACKTOKEN", fn(275)}, {"BITAND", fn(158)}, {"BITNOT", fn(168)},
    {"BITOR", fn(159)}, {"BITRESET", fn(172)}, {"BOF", fn(59)}, {"BOTCOL", fn(259)},
    {"BOTROW", fn(258)}, {"BSEARCH", fn(197)}, {"BUTTON", fn(16)}, {"CDOW", fn(46)},
    {"CEILING", fn(205)}, {"CENTER", fn(26)}, {"CHKEVENT", fn(191)}, {"CHKKEY", fn(75)},
    {"CHR", fn(6)}, {"CMONTH", fn(44)}, {"COL", fn(92)}, {"COMPILE", fn(272)}, {"CONFIRM", fn(41)},
    {"CONTACT", fn(184)}, {"COS", fn(126)}, {"CTOA", fn(90)}, {"CTOD", fn(56)}, {"CURDIR", fn(167)},
    {"CURRENTDIR", fn(167)}, {"DATE", fn(55)}, {"DAY", fn(94)}, {"DAYS", fn(174)},
    {"DAYTOSEC", fn(176)}, {"DBF", fn(39)}, {"DBFMENU", fn(45)}, {"DELETED", fn(60)},
    {"DESCEND", fn(212)}, {"DFLTDRV", fn(30)}, {"DISKSPACE", fn(136)}, {"DISPTYPE", fn(111)},
    {"DLLDOUBLE", fn(282)}, {"DLLINTEGER", fn(283)}, {"DLLLONG", fn(284)}, {"DLLSTRING", fn(281)},
    {"DMY", fn(200)}, {"DOSERROR", fn(213)}, {"DOW", fn(93)}, {"DTOC", fn(9)}, {"DTOK", fn(10)},
    {"DTOR", fn(198)}, {"DTOS", fn(10)}, {"DUPCHAR", fn(50)}, {"EMPTY", fn(64)}, {"EOF", fn(58)},
    {"ERRCODE", fn(83)}, {"ERROR", fn(83)}, {"ERRPRG", fn(36)}, {"ESC", fn(49)}, {"EVENT", fn(109)},
    {"EXECUTE", fn(273)}, {"EXP", fn(119)}, {"EXTRACT", fn(18)}, {"FALSE", op(2, 0)},
    {"FCLOSE", fn(134)}, {"FCOUNT", fn(99)}, {"FCREATE", fn(135)}, {"FERROR", fn(137)},
    {"FGETS", fn(146)}, {"FIELDNAME", fn(21)}, {"FILE", fn(142)}, {"FILEEDIT", fn(267)},
    {"FILENAME", fn(39)}, {"FILESEC", fn(12)}, {"FILESIZE", fn(153)}, {"FLOCK", fn(76)},
    {"FLOOR", fn(204)}, {"FOPEN", fn(138)}, {"FOUND", fn(78)}, {"FPUTS", fn(149)},
    {"FRAC", fn(121)}, {"FREAD", fn(150)}, {"FREADSTR", fn(215)}, {"FRONTWINDOW", fn(188)},
    {"FSEEK", fn(156)}, {"FWRITE", fn(151)}, {"GETCLIPBOARD", fn(286)}, {"GETDATA", fn(289)},
    {"GETENV", fn(32)}, {"GETINT", fn(261)}, {"GETLONG", fn(263)}, {"GETNO", fn(140)},
    {"GETNUM", fn(262)}, {"GETSCROLL", fn(195)}, {"GETSELTEXT", fn(296)}, {"GETSTRUCT", fn(193)},
    {"GETSYSENV", fn(279)}, {"GETTOKEN", fn(274)}, {"GETVAR", fn(31)}, {"GETVIDEO", fn(7)},
    {"HARDCR", fn(248)}, {"HMENU", fn(113)}, {"HWND", fn(285)}, {"IEXPAND", fn(251)},
    {"IIF", fn(15)}, {"IIFC", fn(34)}, {"IIFD", fn(57)}, {"IIFL", fn(74)}, {"IIFN", fn(148)},
    {"IN", op(4, 6)}, {"INDEXEXT", fn(218)}, {"INDEXKEY", fn(219)}, {"INDEXORD", fn(220)},
    {"INKEY", fn(101)}, {"INT", fn(88)}, {"ISALPHA", fn(79)}, {"ISCLIPBOARD", fn(288)},
    {"ISCOLOR", fn(80)}, {"ISDDE", fn(181)}, {"ISIZE", fn(249)}, {"ISLOWER", fn(82)},
    {"ISMOUSE", fn(192)}, {"ISMUSIC", fn(165)}, {"ISSELTEXT", fn(295)}, {"ISUPPER", fn(81)},
    {"KEYSTROKES", fn(144)}, {"LASTKEY", fn(100)}, {"LASTREC", fn(105)}, {"LEFT", fn(48)},
    {"LEN", fn(86)}, {"LIKE", fn(276)}, {"LOCK", fn(77)}, {"LOG", fn(117)}, {"LOG10", fn(118)},
    {"LONGYEAR", fn(66)}, {"LOWER", fn(35)}, {"LPAD", fn(14)}, {"LTOC", fn(24)}, {"LTON", fn(143)},
    {"LTRIM", fn(2)}, {"LUPDATE", fn(152)}, {"MAKERECTANGLE", fn(252)}, {"MAX", fn(104)},
    {"MCOL", fn(187)}, {"MDY", fn(201)}, {"MEM", fn(43)}, {"MEMOEDIT", fn(222)},
    {"MEMOLINE", fn(223)}, {"MEMOREAD", fn(224)}, {"MEMORY", fn(43)}, {"MEMOTRAN", fn(225)},
    {"MEMOWRIT", fn(226)}, {"MESSAGE", fn(37)}, {"MIDSTR", fn(13)}, {"MIN", fn(103)},
    {"MLCOUNT", fn(227)}, {"MOD", fn(155)}, {"MONTH", fn(95)}, {"MOUSE", fn(63)}, {"MROW", fn(186)},
    {"NATE", fn(120)}, {"NDX", fn(40)}, {"NETERR", fn(228)}, {"NETNAME", fn(229)},
    {"NEXTKEY", fn(230)}, {"NINT86", fn(190)}, {"NOT", op(5, 2)}, {"NOTE", op(9, 49)},
    {"NRANGE", fn(62)}, {"NTOL", fn(72)}, {"OR", op(5, 1)}, {"OS", fn(141)}, {"PAGELTH", fn(108)},
    {"PAGENO", fn(102)}, {"PCOL", fn(154)}, {"PI", fn(124)}, {"PIXCOLS", fn(255)},
    {"PIXROWS", fn(254)}, {"POINTINRECTANGLE", fn(260)}, {"PRNFLG", fn(61)}, {"PRNTSTAT", fn(110)},
    {"PROCLINE", fn(97)}, {"PROCNAME", fn(25)}, {"PROW", fn(116)}, {"PUTCLIPBOARD", fn(287)},
    {"PUTDATA", fn(290)}, {"PUTINT", fn(264)}, {"PUTLONG", fn(266)}, {"PUTNUM", fn(265)},
    {"PUTSTRUCT", fn(194)}, {"PUTSYSENV", fn(280)}, {"RANDOM", fn(161)}, {"RANK", fn(90)},
    {"RAT", fn(22)}, {"READEXIT", fn(231)}, {"READINS", fn(232)}, {"READKEY", fn(163)},
    {"READVAR", fn(51)}, {"RECCOUNT", fn(105)}, {"RECLEN", fn(106)}, {"RECNO", fn(85)},
    {"RECSIZE", fn(106)}, {"RELOCK", fn(69)}, {"REPLICATE", fn(50)}, {"REQUEST", fn(183)},
    {"RETRYCNT", fn(114)}, {"RIGHT", fn(38)}, {"RLOCK", fn(77)}, {"ROUND", fn(132)},
    {"ROW", fn(91)}, {"RRECTANGLE", fn(214)}, {"RTJUST", fn(27)}, {"RTOD", fn(199)},
    {"RTRIM", fn(1)}, {"SAMEMONTH", fn(68)}, {"SAMEWEEK", fn(73)}, {"SAYVIDEO", fn(145)},
    {"SCREENHEIGHT", fn(293)}, {"SCREENWIDTH", fn(294)}, {"SECONDS", fn(177)}, {"SEEK", fn(202)},
    {"SELECTED", fn(98)}, {"SELFILE", fn(157)}, {"SENDDATA", fn(182)}, {"SETBIT", fn(171)},
    {"SETPRC", fn(237)}, {"SETSCROLL", fn(196)}, {"SHOWERROR", fn(164)}, {"SIGN", fn(203)},
    {"SIN", fn(125)}, {"SINT86", fn(189)}, {"SLOCK", fn(65)}, {"SOUNDEX", fn(17)}, {"SPACE", fn(8)},
    {"SQRT", fn(122)}, {"STATION", fn(29)}, {"STOPDATA", fn(185)}, {"STORETEXT", fn(297)},
    {"STR", fn(3)}, {"STRTRAN", fn(238)}, {"STUFF", fn(47)}, {"SUBSTR", fn(4)}, {"TAN", fn(127)},
    {"TESTAND", fn(169)}, {"TESTOR", fn(170)}, {"TEXTHEIGHT", fn(292)}, {"TEXTWIDTH", fn(291)},
    {"TIME", fn(5)}, {"TIMEOUT", fn(115)}, {"TIMETOSEC", fn(175)}, {"TODATE", fn(245)},
    {"TOINT", fn(242)}, {"TOMONEY", fn(20)}, {"TONAME", fn(19)}, {"TONE", fn(239)},
    {"TONUM", fn(243)}, {"TOPCOL", fn(257)}, {"TOPROW", fn(256)}, {"TOSTRING", fn(246)},
    {"TRACKLINE", fn(278)}, {"TRACKRECT", fn(253)}, {"TRANSFORM", fn(54)}, {"TRAPCURSOR", fn(277)},
    {"TRIM", fn(1)}, {"TRUE", op(2, 1)}, {"TSTRING", fn(173)}, {"TYPE", fn(11)},
    {"UPDATED", fn(107)}, {"UPPER", fn(0)}, {"USED", fn(240)}, {"USERNAME", fn(28)},
    {"USERSTAT", fn(139)}, {"VAL", fn(89)}, {"VERSION", fn(33)}, {"VMENU", fn(112)},
    {"WAITCNT", fn(123)}, {"WARNING", fn(42)}, {"WCOL", fn(269)}, {"WINDOW", fn(52)},
    {"WLENGTH", fn(271)}, {"WORD", fn(242)}, {"WORKDIR", fn(166)}, {"WOY", fn(147)},
    {"WROW", fn(268)}, {"WWIDTH", fn(270)}, {"YEAR", fn(96)},}};

// True when each word is strictly less than the next, so a repeated word fails as well as a
// misplaced one. Two words may still share a value, as GO and GOTO do with 15, which means a value
// cannot always be turned back into a single word.
template <std::size_t N>
constexpr bool sorted_by_bytes(const std::array<KeywordRow, N>& rows) {
    // Starts at 1 because each step looks back at the row before; a table with one row passes
    // without a comparison.
    for (std::size_t i = 1; i < N; ++i) {
        // string_view orders char data as unsigned bytes, the same order compare_prefix() uses.
        // The two must agree, or a table could pass this check and still send the search into the
        // wrong half.
        if (!(std::string_view(rows[i - 1].word) < std::string_view(rows[i].word))) return false;
    }
    // Reached only when no neighbouring pair was out of order, which is enough to prove the order
    // of the whole table.
    return true;
}
// A row out of place would make the binary search miss words that are in the table, so the build
// stops instead. A new command goes in at its byte position, and command_row_count must grow with
// it, since an array given too many initializers does not compile.
static_assert(sorted_by_bytes(commands), "command table must be sorted");
// Digits sort before letters and a shorter word before its extensions, so the function keys run
// F1, F10, F2 and not in numeric order.
static_assert(sorted_by_bytes(clauses), "clause table must be sorted");
// Order matters twice for this table: besides the search, function_name() reports the first word
// that carries an id. A new alias that sorts ahead of the present first name changes the reported
// name; for id 1 that is RTRIM, with TRIM after it.
static_assert(sorted_by_bytes(functions), "function table must be sorted");

// Byte comparison of the first n characters of a word with a keyword; the
// keyword's terminating NUL takes part, so a longer word sorts after it.
int compare_prefix(std::string_view word, const char* keyword) {
    // Runs over the word only, so a keyword with characters left over still counts as equal. That
    // is what lets an abbreviation match: DISP against DISPLAY gives 0.
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Going through unsigned char keeps bytes above 127 after the letters on platforms where
        // plain char is signed, in line with the order the tables are checked against.
        const auto w = static_cast<unsigned char>(word[i]);
        const auto k = static_cast<unsigned char>(keyword[i]);
        // The keyword ended first, so the word is longer and sorts after it: ELSEIF against ELSE
        // gives 1. Returning here also keeps the loop from reading past the keyword's terminator.
        if (k == 0) return 1;
        // The first differing byte settles the order, and the sign tells the search which way to
        // move.
        if (w != k) return w < k ? -1 : 1;
    }
    // Zero means that the word is a prefix of the keyword or equal to it. The caller has to
    // compare lengths to tell the two apart.
    return 0;
}

}  // namespace

// Row values in this table are plain statement numbers, not packed with a token class as in the
// function table.
std::span<const KeywordRow> command_table() { return commands; }
// Clause numbers are also stored unpacked, and several words may share one: FOR and WHEN both give
// 2.
std::span<const KeywordRow> clause_table() { return clauses; }
// Values must be split into class and number before use. primary_names() walks these rows in order
// to build the names by id.
std::span<const KeywordRow> function_table() { return functions; }

// The mode matters because the same word can stand in more than one table with different meanings:
// SEEK is statement 93 among the commands but function 202 among the functions.
std::span<const KeywordRow> keyword_table(KeywordMode mode) {
    switch (mode) {
        case KeywordMode::Commands: return commands;
        case KeywordMode::Clauses: return clauses;
        case KeywordMode::Functions: return functions;
    }
    // A mode value outside the three cases gets an empty span, which lookup_keyword() answers with
    // nullptr.
    return {};
}

// Finds the row for a full or shortened keyword, or returns nullptr. The word must already be in
// upper case, since bytes are compared as they are and a lower-case letter equals none in the
// tables. All rows that start with the word lie next to each other in sorted order, so a hit
// anywhere in that block can be walked back to its first row. The caller does not own the returned
// row.
const KeywordRow* lookup_keyword(KeywordMode mode, std::string_view upper_word) {
    const std::span<const KeywordRow> rows = keyword_table(mode);
    const std::size_t c = upper_word.size();
    // An empty word would compare equal to every row and still end without a hit, so the search is
    // skipped.
    if (c == 0 || rows.empty()) return nullptr;

    std::ptrdiff_t low = 0;
    // Signed indexes are needed because high drops to -1 when the word sorts before the first row;
    // an unsigned index would wrap round and the loop would go on.
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(rows.size()) - 1;
    // Each pass moves low above middle or high below it, or returns, so the range shrinks every
    // time and the loop ends.
    while (low <= high) {
        const std::ptrdiff_t middle = (low + high) / 2;
        // Zero here is only a candidate. With three characters or fewer the lengths must also
        // agree: DEC is found as a command, but DEL is not accepted for DELETE. From four
        // characters on any prefix will do.
        const int order = compare_prefix(upper_word, rows[middle].word);
        if (order > 0) {
            // The word sorts after this row, which includes the case where the row's keyword is
            // just the beginning of the word.
            low = middle + 1;
        } else if (order < 0) {
            // The word sorts before this row, so neither this row nor a later one can match.
            high = middle - 1;
        } else if (c == std::strlen(rows[middle].word) || c > 3) {
            // A hit.  An abbreviation may match several rows; the first wins.
            std::ptrdiff_t first = middle;
            while (first > 0 && compare_prefix(upper_word, rows[first - 1].word) == 0) --first;
            // The earliest match makes the result independent of where the search landed. MEMO
            // fits six function rows, from MEMOEDIT to MEMOWRIT, and gives MEMOEDIT. A full
            // keyword wins over its extensions because it sorts ahead of them: ELSE gives ELSE
            // even if the probe hit ELSEIF.
            return &rows[first];
        } else {
            // Too short to abbreviate this keyword; an exact match sorts before it.
            high = middle - 1;
        }
    }
    // The word is not a keyword in this table, or it is a shortened form of three characters or
    // fewer.
    return nullptr;
}

}  // namespace kor::expr
