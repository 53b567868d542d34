* kelpo.prg - a small application that shows what the run-time system does.
* It grows with the system: for now memory variables, arrays, procedures,
* user-defined functions, loops and output.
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
DO greet WITH "Kelpo"
RETURN

PROCEDURE greet
PARAMETERS who
@ 13, 2 SAY "Goodbye from " + who + "."
RETURN

FUNCTION fact
PARAMETERS k
IF k <= 1
  RETURN 1
ENDIF
RETURN k * fact(k - 1)
