// CSV form of the memory: a header row and one row per fact (RFC 4180).
#pragma once

#include "export/export_facts.h"

// Writes the header "subject,verb,object,type,time,good,number,why,so" and one row
// per fact in tree order, rows ended by CR LF. Phrases are their words joined by
// single spaces, why and so their numbers joined by single spaces; a field holding
// a comma, a double quote or a line end is quoted, its quotes doubled. Bytes that
// are not UTF-8 become U+FFFD.
void write_csv(const FactList& list, ByteSink& out);
