/*
 * Parses the demo's command line into DemoOptions and builds its help text. Options are read until
 * `--`; after it every argument, even one starting with a dash, counts as positional. At most two
 * positionals are accepted: the blueprint file, then the blueprint name. Each failure returns
 * EXIT_USAGE with a message in `err` that ends with the usage line and a pointer to --help.
 */
#include "app/demo/program/DemoArguments.h"

#include <vector>

#include "app/demo/views/HelpPanel.h"

namespace {

std::string programName(int argc, const char* const* argv) {
    // Without a usable argv[0] a fixed name is used; otherwise only the part after the last '/'
    // names the program, e.g. "/usr/bin/demo" gives "demo".
    if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') {
        return "vostrel";
    }
    const std::string path = argv[0];
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string usageLine(const std::string& program) {
    return "Usage: " + program + " [FILE [BLUEPRINT]]\n";
}

std::string padded(const std::string& text, size_t width) {
    // Pads to `width` columns; text already that long or longer gets two spaces instead, so the
    // action never touches it, e.g. a 16-character key in a 14-column field.
    return text.size() >= width ? text + "  " : text + std::string(width - text.size(), ' ');
}

}  // namespace

DemoArguments::Outcome DemoArguments::parse(int argc, const char* const* argv, DemoOptions& options,
                                            std::string& out, std::string& err) {
    const std::string program = programName(argc, argv);
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            out = helpText(program);
            return EXIT_OK;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            err = program + ": unknown option " + arg + "\n" + usageLine(program) + "Try '" +
                  program + " --help' for more.\n";
            return EXIT_USAGE;
        } else {
            positional.push_back(arg);
        }
    }
    // A third positional is rejected and named in the message, e.g. `a b c` reports "c and after".
    if (positional.size() > 2) {
        err = program + ": too many arguments (" + positional[2] + " and after)\n" +
              usageLine(program) + "Try '" + program + " --help' for more.\n";
        return EXIT_USAGE;
    }
    // Checked only after the count, so too many arguments is reported first even when one of them
    // is empty.
    for (const std::string& arg : positional) {
        if (arg.empty()) {
            err = program + ": an argument is empty\n" + usageLine(program) + "Try '" + program +
                  " --help' for more.\n";
            return EXIT_USAGE;
        }
    }
    if (!positional.empty()) {
        options.blueprintFile = positional[0];
        // A file given alone sets the name to empty, replacing whatever name `options` held
        // before.
        options.blueprintName = positional.size() > 1 ? positional[1] : "";
    }
    return RUN;
}

std::string DemoArguments::helpText(const std::string& program) {
    std::string text = usageLine(program);
    text +=
        "\n"
        "Walk through a physics world read from a blueprint file: look around with\n"
        "the mouse, carry things on a spring, watch fire spread.\n"
        "\n"
        "Arguments:\n"
        "  FILE        the blueprint file to open (default: " +
        std::string(DemoOptions::DEFAULT_BLUEPRINT_FILE) +
        ",\n"
        "              from the working folder)\n"
        "  BLUEPRINT   the blueprint in FILE to show; may be left out when FILE\n"
        "              holds only one (default: " +
        std::string(DemoOptions::DEFAULT_BLUEPRINT_NAME) +
        ")\n"
        "  -h, --help  show this help and quit\n"
        "\n"
        "A blueprint file dropped on the window opens too. The player starts where\n"
        "the blueprint's solid \"playerStart\" stands, otherwise at (5, 0, 15). The\n"
        "format is described in docs/blueprints.md; data/physics/examples/ has\n"
        "worlds to open.\n"
        "\n"
        "Keys:\n";
    int count = 0;
    // HelpPanel::keys fills `count` and returns the table; each key is padded to a 14-column field
    // before its action.
    const HelpPanel::Key* keys = HelpPanel::keys(count);
    for (int i = 0; i < count; ++i) {
        text += "  " + padded(keys[i].key, 14) + keys[i].action + "\n";
    }
    return text;
}
