x = "a"
? "&x.txt"
? "Total: &x. items"
? "&x&x"
atxt = "found"
? &x.txt
