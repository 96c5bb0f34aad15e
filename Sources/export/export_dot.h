// Graphviz form of the memory: one box per fact, one cluster per subject, judged
// facts coloured and marked in words, and an arrow from each reason to its
// consequence.
#pragma once

#include "export/export_facts.h"

// Writes the facts as one `digraph`. A why or so entry that no fact bears becomes a
// small dashed "?" node of its own (one per missing number); a link recorded in both
// facts' lists, or recorded twice, is drawn once.
void write_dot(const FactList& list, ByteSink& out);
