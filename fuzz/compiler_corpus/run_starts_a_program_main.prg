RUN echo started > out.txt
? "after run"
