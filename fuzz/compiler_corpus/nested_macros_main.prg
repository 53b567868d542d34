* "&" is kept apart from the names so that the texts are not expanded when
* they are assigned.
c = "5"
b = "&" + "c * 2"
a = "&" + "b + 1"
? &a
? &a + &b
c = "7"
? &a
part = "c"
whole = "'<' + &" + "part + '>'"
? &whole
