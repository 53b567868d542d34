* kelpo.prg - a small application that shows what the run-time system does.
* It grows with the system: for now memory variables, arrays, procedures,
* user-defined functions, loops, output, string and date functions, macros,
* a table of customers (CUSTOMER.DBF beside the program), and a first
* screen that shows the console at work.
DO console_tour
CLEAR
@ 1, 2 SAY "Kelpo - demonstration of the run-time system"
@ 2, 2 SAY "============================================"
DECLARE squares[10]
FOR i = 1 TO 10
  squares[i] = i * i
NEXT
@ 4, 2 SAY "Squares of 1 to 10:"
total = 0
FOR i = 1 TO 10
  total = total + squares[i]
NEXT
@ 5, 4 SAY total
@ 7, 2 SAY "Factorial of 10 by recursion:"
@ 8, 4 SAY fact(10)
@ 10, 2 SAY "Counting past the 16-bit range:"
n = 32760
DO WHILE n < 32770
  n = n + 5
ENDDO
@ 11, 4 SAY n
@ 13, 2 SAY "Text and dates:"
name = "kelpo run-time"
@ 14, 4 SAY UPPER(SUBSTR(name, 1, 5)) + " / " + TONAME(name) + " / " + SOUNDEX("Kelpo")
day = CTOD("02/29/2000")
@ 15, 4 SAY DTOC(day) + " was a " + CDOW(day) + ", " + LTRIM(STR(day - CTOD("01/01/2000"))) + " days into the year"
@ 16, 4 SAY TOMONEY(1234.56)
macro = "squares[3] * 2"
@ 17, 4 SAY "The macro " + macro + " gives " + LTRIM(STR(&macro))
@ 19, 2 SAY "A table of customers:"
USE customer
COUNT FOR city = "Bremen" TO in_bremen
SUM balance TO owed
LOCATE FOR balance < 0
@ 20, 4 SAY LTRIM(STR(RECCOUNT())) + " customers, " + LTRIM(STR(in_bremen)) + " in Bremen, balances " + LTRIM(STR(owed, 10, 2))
@ 21, 4 SAY "In debt: " + TRIM(name) + " of " + TRIM(city) + ", since " + DTOC(since)
USE
DO contacts
DO greet WITH "Kelpo"
RETURN

PROCEDURE contacts
* A data-entry screen over a small table made here: the customers of Bremen
* and Kiel sorted into CONTACTS.DBF, indexed by name, and one new contact
* typed into a blank record; the index then puts it in its place.
USE customer
SORT TO contacts ON name FOR city = "Bremen" .OR. city = "Kiel"
USE contacts
INDEX ON name TO contacts
APPEND BLANK
@ 4, 44 TO 11, 78 DOUBLE
@ 5, 46 SAY "New contact"
@ 6, 46 SAY "Name    " GET name PICTURE "@!" VALID .NOT. EMPTY(name) ERROR "A name, please"
@ 7, 46 SAY "City    " GET city
@ 8, 46 SAY "Balance " GET balance RANGE -9999, 99999
@ 9, 46 SAY "Since   " GET since
READ
GO TOP
@ 10, 46 SAY LTRIM(STR(RECCOUNT())) + " contacts, first " + TRIM(name)
USE
RETURN

PROCEDURE greet
PARAMETERS who
@ 23, 2 SAY "Goodbye from " + who + "."
RETURN

FUNCTION fact
PARAMETERS k
IF k <= 1
  RETURN 1
ENDIF
RETURN k * fact(k - 1)

* The console at work: colours, boxes, lines, fonts, a scrolling region,
* the message line and a key read.  It waits up to ten seconds for a key
* (without a display it goes on at once).
PROCEDURE console_tour
CLEAR
@ 1, 2 SAY "Kelpo - the console at work"
@ 2, 2 LINE TO 2, 77
SET COLOR TO 30
@ 4, 4 SAY " yellow on blue "
SET COLOR TO 79
@ 5, 4 SAY " white on red   "
SET COLOR TO 32
@ 6, 4 SAY " black on green "
SET COLOR TO
@ 4, 30 TO 8, 74 DOUBLE
@ 6, 34 SAY "a double box around a text"
@ 10, 4 TO 13, 26
@ 11, 6 SAY "a single box"
@ 10, 30 LINE TO 13, 74 WIDTH 2
@ 13, 30 LINE TO 13, 74 DOTTED
SET FONT TO 10
@ 15, 4 SAY "Swiss, 18 points, bold"
SET FONT TO 15
@ 17, 4 SAY "Roman, 24 points, bold"
SET FONT 2 TO "serif", 12, "I"
SET FONT TO 2
@ 20, 4 SAY "and a slot of its own, defined by SET FONT"
SET SCROLL TO "Kelpo;\9runs;\3your programs" AT 22, 4, 22, 40
SET MESSAGE TO "Press a key to go on"
key = INKEY(10)
SET MESSAGE TO
SET SCROLL OFF
IF key <> 0
  @ 23, 4 SAY "Key code " + LTRIM(STR(key)) + " read, thank you."
  key = INKEY(2)
ENDIF
RETURN
