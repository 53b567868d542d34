x = undefined
? "went on"
