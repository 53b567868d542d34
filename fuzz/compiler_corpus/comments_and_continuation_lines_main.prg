* a comment line
NOTE another comment
x = 1 + ;
    2 && trailing comment
&& a line that is all comment
? x, "a && b"
