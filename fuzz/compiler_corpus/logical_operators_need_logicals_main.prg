t = .T.
f = .F.
? t .AND. f, t .OR. f, .NOT. f, t .AND. .NOT. f
? t .OR. f .AND. f
one = 1
? t .AND. one
? "went on"
