x = 2
IF x = 1
  ? "one"
ELSEIF x = 2
  ? "two"
ELSE
  ? "other"
ENDIF this text after ENDIF is a comment
IF x > 5
  ? "big"
ELSE
  ? "small"
ENDIF
IF .F.
  ? "never"
ENDIF
? "end"
