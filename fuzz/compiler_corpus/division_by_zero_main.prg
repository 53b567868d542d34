? 7 / 0
? "next"
y = 5 \ 0
? "done"
