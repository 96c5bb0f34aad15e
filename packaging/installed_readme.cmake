# Writes the README as it is installed (cmake -DSOURCE=... -DOUTPUT=... -P): the
# links to files of the sources, and their names, point at the names those files
# are installed under, beside it in the documentation directory.
file(READ ${SOURCE} text)
string(REPLACE "[data/README.md](data/README.md)" "[README.data.md](README.data.md)" text "${text}")
string(REPLACE "](data/README.md)" "](README.data.md)" text "${text}")
string(REPLACE "](docs/memory.svg)" "](memory.svg)" text "${text}")
string(REPLACE "`packaging/copyright`" "`copyright`" text "${text}")
file(WRITE ${OUTPUT} "${text}")
