* A data-entry screen of 20 GETs, read again and again until a READ is left
* with Esc on its first field.  bench/forms/run.sh types the keys.
SET CONFIRM ON
rounds = 0
DO WHILE .T.
  CLEAR
  STORE SPACE(20) TO c1, c2, c3, c4, c5, c6, c7, c8
  STORE 0 TO n1, n2, n3, n4, n5, n6
  STORE CTOD("") TO d1, d2, d3
  STORE .F. TO l1, l2, l3
  @ 1, 2 SAY "Name      " GET c1 PICTURE "@!"
  @ 2, 2 SAY "First     " GET c2
  @ 3, 2 SAY "Street    " GET c3
  @ 4, 2 SAY "City      " GET c4
  @ 5, 2 SAY "Phone     " GET c5 PICTURE "@R (999) 999-9999"
  @ 6, 2 SAY "Mail      " GET c6
  @ 7, 2 SAY "Company   " GET c7
  @ 8, 2 SAY "Note      " GET c8
  @ 10, 2 SAY "Amount    " GET n1 PICTURE "999,999.99"
  @ 11, 2 SAY "Tax       " GET n2 PICTURE "99.99" RANGE 0, 99
  @ 12, 2 SAY "Count     " GET n3 PICTURE "9999"
  @ 13, 2 SAY "Discount  " GET n4 PICTURE "99.9"
  @ 14, 2 SAY "Credit    " GET n5 PICTURE "@Z 999999"
  @ 15, 2 SAY "Balance   " GET n6 PICTURE "-99999.99"
  @ 17, 2 SAY "Since     " GET d1
  @ 18, 2 SAY "Last seen " GET d2
  @ 19, 2 SAY "Next call " GET d3
  @ 20, 2 SAY "Active    " GET l1 PICTURE "Y"
  @ 21, 2 SAY "Mailing   " GET l2
  @ 22, 2 SAY "Blocked   " GET l3 VALID .T.
  READ
  IF LASTKEY() = 27
    EXIT
  ENDIF
  rounds = rounds + 1
ENDDO
@ 24, 0 SAY STR(rounds, 4) + " rounds"
