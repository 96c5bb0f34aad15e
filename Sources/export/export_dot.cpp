// Graphviz form of the memory.
#include "export/export_dot.h"

#include <set>
#include <string>
#include <utility>

namespace {
// A double-quoted Graphviz string: quotes and backslashes escaped, "&" written as
// an entity (Graphviz reads entities in labels), control bytes shown as U+FFFD.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '&') {
            out += "&amp;";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\xEF\xBF\xBD";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A node name: a letter and a number. Built by appending rather than with
// `"f" + std::to_string(...)`, which GCC 12 at -O3 reports as an overlapping copy
// (a false -Wrestrict in its inlined std::string insert).
std::string node_name(char letter, uint64_t number) {
    std::string name(1, letter);
    name += std::to_string(number);
    return name;
}

std::string fact_node(size_t position) {
    return node_name('f', position + 1);
}

std::string missing_node(uint32_t number) {
    return node_name('m', number);
}

// The node that stands for a fact number: its fact, or the "?" node of the number.
std::string node_of_number(const FactList& list, FactNumber number, std::set<uint32_t>& missing) {
    int64_t position = find_number(list, number);
    if (position >= 0) return fact_node(static_cast<size_t>(position));
    missing.insert(number.value);
    return missing_node(number.value);
}

std::string fact_label(const FactRef& fact) {
    std::string label;
    for (Phrase phrase : {fact.subject->phrase, fact.verb->phrase, fact.object->phrase}) {
        std::string text = phrase_text(phrase);
        if (text.empty()) continue;
        if (!label.empty()) label += ' ';
        label += text;
    }
    return label;
}
}  // namespace

void write_dot(const FactList& list, ByteSink& out) {
    write_text(out,
               "digraph memory {\n"
               "  graph [rankdir=LR, fontname=\"Helvetica\", fontsize=11, nodesep=0.2, "
               "ranksep=0.5];\n"
               "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#ffffff\", "
               "color=\"#666666\", fontname=\"Helvetica\", fontsize=10];\n"
               "  edge [color=\"#555555\", arrowsize=0.7];\n");
    const std::vector<FactRef>& facts = list.facts;
    for (size_t i = 0; i < facts.size(); ++i) {
        bool first_of_subject = i == 0 || list.subject_of[i] != list.subject_of[i - 1];
        if (first_of_subject) {
            write_text(out, "  subgraph cluster_" + std::to_string(list.subject_of[i] + 1) +
                                " {\n    label=" + quoted(phrase_text(facts[i].subject->phrase)) +
                                "; style=\"rounded,filled\"; fillcolor=\"#f4f4f4\"; "
                                "color=\"#bbbbbb\";\n");
        }
        // A judged fact gets a colour and, on a second line, its judgement in words.
        std::string label = quoted(fact_label(facts[i]));
        std::string look;
        if (facts[i].object->good == 1) {
            label.insert(label.size() - 1, "\\n(good)");
            look = ", fillcolor=\"#c6efce\", penwidth=2";
        } else if (facts[i].object->good == 2) {
            label.insert(label.size() - 1, "\\n(bad)");
            look = ", fillcolor=\"#ffc7ce\", penwidth=2, style=\"rounded,filled,bold\"";
        }
        write_text(out, "    " + fact_node(i) + " [label=" + label + look + "];\n");
        bool last_of_subject =
            i + 1 == facts.size() || list.subject_of[i + 1] != list.subject_of[i];
        if (last_of_subject) write_text(out, "  }\n");
    }

    // Each link from reason to consequence, once, in the order first met.
    std::set<std::pair<std::string, std::string>> drawn;
    std::set<uint32_t> missing;
    std::string edges;
    auto draw = [&](const std::string& reason, const std::string& consequence) {
        if (drawn.insert({reason, consequence}).second) {
            edges += "  " + reason + " -> " + consequence + ";\n";
        }
    };
    for (size_t i = 0; i < facts.size(); ++i) {
        const ObjectNode* fact = facts[i].object;
        LinkSpan why = fact_links(fact, kLinkWhy), so = fact_links(fact, kLinkSo);
        for (uint32_t k = 0; k < why.count; ++k) {
            draw(node_of_number(list, why.entries[k], missing), fact_node(i));
        }
        for (uint32_t k = 0; k < so.count; ++k) {
            draw(fact_node(i), node_of_number(list, so.entries[k], missing));
        }
    }
    for (uint32_t number : missing) {
        write_text(out, "  " + missing_node(number) +
                            " [label=\"?\", shape=circle, style=dashed, fillcolor=\"#ffffff\", "
                            "width=0.3, fixedsize=true, fontsize=9, tooltip=\"no fact has number " +
                            std::to_string(number) + "\"];\n");
    }
    write_text(out, edges);
    write_text(out, "}\n");
}
