// factchat-export: writes the facts of a memory file to standard output as a
// Graphviz graph, JSON or CSV. It reads the file with the conversation program's
// own loader, so it sees exactly the facts that the program would.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "export/export_csv.h"
#include "export/export_dot.h"
#include "export/export_facts.h"
#include "export/export_json.h"
#include "io/byte_sink.h"
#include "io/damaged_files.h"
#include "io/data_files.h"
#include "io/file_names.h"
#include "main/build_info.h"
#include "memory/fact_tree.h"
#include "memory/memory_file.h"
#include "system_memory/out_of_memory.h"

namespace {
// The whole command line is parsed before any file is touched, so a mistake in it ends with status
// 2 and nothing on standard output. The file is then checked, loaded into the program's global
// memory, gathered into a FactList and handed to one of three writers, which append to a sink on
// descriptor 1. Status 1 means that the file could not be read or the output not written; damage
// gives only a warning. The facts are collected after the load, and the memory is freed after the
// last write.
const char kUsage[] =
    "Usage: factchat-export [--format dot|json|csv] [FILE]\n"
    "       factchat-export --help | --version\n"
    "Writes the facts of FILE (memory.ia in the working directory when no FILE is\n"
    "given) to standard output.\n"
    "\n"
    "  dot   (the default) a Graphviz graph: a box per fact, a cluster per subject,\n"
    "        good facts green and marked (good), bad ones red and marked (bad), an\n"
    "        arrow from each reason to its consequence, \"?\" for a number no fact has.\n"
    "          factchat-export | dot -Tsvg > memory.svg\n"
    "  json  {\"next_number\": N, \"facts\": [...]}: per fact its subject, verb and\n"
    "        object as arrays of words, type, time, good, number, why and so.\n"
    "          factchat-export --format json | jq '.facts[] | select(.good == 1)'\n"
    "  csv   a header row and one row per fact (RFC 4180, CR LF line ends).\n"
    "          factchat-export --format csv old/memory.ia > facts.csv\n"
    "\n"
    "Bytes of a word that are not UTF-8 are written as U+FFFD, one per byte.\n"
    "A damaged file exports the facts that could be read, with a warning.\n";

enum Format { kDot, kJson, kCsv };

// Says what is wrong with the command line in one line, as factchat does, and gives
// the status of a bad command line.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "factchat-export: %s; try 'factchat-export --help'\n", message.c_str());
    // 2 keeps a bad command line apart from 1, which main gives when reading or writing fails.
    return 2;
}

// The quotes make an empty text visible: "--format=" is answered with "unknown format ''".
std::string quoted(const char* text) {
    return "'" + std::string(text) + "'";
}

// The match is exact, so "JSON" is refused; `format` is left as it was when false is given.
bool format_named(const char* name, Format& format) {
    if (std::strcmp(name, "dot") == 0) {
        format = kDot;
    } else if (std::strcmp(name, "json") == 0) {
        format = kJson;
    } else if (std::strcmp(name, "csv") == 0) {
        format = kCsv;
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    handle_out_of_memory();  // a line and a status of its own, never a silent abort
    Format format = kDot;
    const char* name = nullptr;
    bool options_done = false;
    // --help and --version are answered once the whole line is known to be right.
    enum Asked { kExport, kHelp, kVersion } asked = kExport;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Only the first "--" ends the options. After it everything is a file name: "-- --help"
        // exports a file called "--help", and a second "--" names a file too.
        if (!options_done && std::strcmp(argument, "--") == 0) {
            options_done = true;
        } else if (!options_done &&
                   (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
            // The first of --help and --version wins, and parsing goes on, so a later mistake
            // still gives status 2.
            if (asked == kExport) asked = kHelp;
        } else if (!options_done && std::strcmp(argument, "--version") == 0) {
            if (asked == kExport) asked = kVersion;
        } else if (!options_done && std::strcmp(argument, "--format") == 0) {
            // Checked before the next argument is taken: argv[argc] is null and must not reach
            // strcmp.
            if (i + 1 == argc) {
                return usage_error("option '--format' needs a form: dot, json or csv");
            }
            // Stepping `i` here consumes the value, so the loop does not take it for a file name.
            // When --format is repeated, the last one counts.
            if (!format_named(argv[++i], format)) {
                return usage_error("unknown format " + quoted(argv[i]) + " (dot, json or csv)");
            }
        } else if (!options_done && std::strncmp(argument, "--format=", 9) == 0) {
            // 9 is the length of "--format=", so "--format=csv" leaves "csv".
            if (!format_named(argument + 9, format)) {
                return usage_error("unknown format " + quoted(argument + 9) +
                                   " (dot, json or csv)");
            }
        } else if (!options_done && argument[0] == '-' && argument[1] != '\0') {
            // A lone "-" does not come here: it is taken as the name of a file, not as standard
            // input.
            return usage_error("unknown option " + quoted(argument));
        } else if (name != nullptr) {
            return usage_error("more than one file named: " + quoted(argument));
        } else {
            name = argument;
        }
    }
    if (asked != kExport) {
        std::fputs(asked == kHelp ? kUsage : "factchat-export " FACTCHAT_VERSION "\n", stdout);
        // Flushed here so that a failed write shows in the exit status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (name == nullptr) name = kMemoryFile;

    // Asked before loading, so a missing file, a directory or a pipe ends the run with its own
    // reason.
    if (const char* reason = file_unreadable_reason(name)) {
        std::fprintf(stderr, "factchat-export: cannot read %s: %s\n", name, reason);
        return 1;
    }
    if (load_memory_from(name) == kReadFailed) {  // a part of a memory is no picture of it
        std::fprintf(stderr, "factchat-export: cannot read %s: %s\n", name, read_failure.c_str());
        free_memory();
        return 1;
    }
    // The damage is noted while the file is read, so this is asked after the load. The warning
    // goes to standard error, keeping the exported bytes clean for a pipe, and the status can
    // still be 0.
    if (file_is_damaged(name)) {
        std::fprintf(stderr,
                     "factchat-export: warning: %s is damaged; exporting the facts that could "
                     "be read\n",
                     name);
    }

    FactList list;
    collect_facts(list);
    ByteSink out;
    // Set before a writer runs: with a descriptor the sink sends each full 64 KiB chunk as it
    // fills, without one it would hold the whole export.
    out.fd = 1;
    switch (format) {
        case kDot:
            write_dot(list, out);
            break;
        case kJson:
            write_json(list, next_number.value, out);
            break;
        case kCsv:
            write_csv(list, out);
            break;
    }
    // Sends what is left below a full chunk. False also covers an earlier chunk that failed while
    // the writer was running.
    bool written = out.write_pending();
    free_memory();
    if (!written) {
        std::fprintf(stderr, "factchat-export: cannot write the output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
