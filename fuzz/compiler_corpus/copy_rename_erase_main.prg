COPY FILE data.txt TO copy.txt
RENAME copy.txt TO moved.txt
ERASE data.txt
? "done"
