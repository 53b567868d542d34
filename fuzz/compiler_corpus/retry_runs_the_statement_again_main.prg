* The first try fails; the error procedure is not bound, so the box asks.
? "a"
? missing
? "b"
