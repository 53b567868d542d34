self = "&" + "self"
r = &self
? "end"
