* A scrolling text region moving while the program waits for a key.
SET SCROLL TO "Eine Zeile, die durch das Feld laeuft;Und noch eine" AT 10, 5, 10, 60
x = INKEY(0)
