// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/StartOptions.h"

#include "hwi/DeviceTraits.h"
#include "startup/StartManual.h"

#include <cstring>

namespace shell {

// Accepts only "key:" followed by one to three digits (size 5 to 7), so key cannot overflow. For
// example, "key:42" gives 42, while "key:", "key:4a", "key:0" and "key:105" give 0. Leading zeros
// pass: "key:007" gives 7.
int screenshotKey(const std::string& window) {
    if (window.rfind("key:", 0) != 0 || window.size() < 5 || window.size() > 7)
        return 0;
    int key = 0;
    for (char c : window.substr(4)) {
        if (c < '0' || c > '9')
            return 0;
        key = key * 10 + (c - '0');
    }
    // 0 means "not a key window", so key 0 is outside the accepted range.
    return key >= 1 && key <= 104 ? key : 0;
}

// screenshotWindow defaults to "main", so options without --screenshot-window pass this check.
bool screenshotWindowValid(const std::string& window) {
    return window == "main" || window == "light" || window == "firmware" || window == "counts" ||
           screenshotKey(window) != 0;
}

namespace {

// Qt's own options, which QApplication takes out of the command line (with
// one dash or two), and whether each takes the next argument as its value.
struct QtOption {
    const char* name;
    // When true, the option uses up the following argument unless it was written as name=value.
    bool takesValue;
};
// Names are matched after one or two dashes are stripped, so "-style", "--style" and
// "--style=fusion" all match "style".
const QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"name", true},
    {"title", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", false},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

// The Qt option a starts, or null.
const QtOption* qtOption(const std::string& a, bool& valueAttached) {
    // A lone "-" or an argument without a leading '-' is never a Qt option. For "--" the name
    // becomes empty and matches nothing.
    if (a.size() < 2 || a[0] != '-')
        return nullptr;
    std::string name = a.substr(a[1] == '-' ? 2 : 1);
    const std::size_t eq = name.find('=');
    // Set even when no option matches; the caller reads it only after a match.
    valueAttached = eq != std::string::npos;
    if (valueAttached)
        name.resize(eq);
    for (const QtOption& option : kQtOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

} // namespace

// Walks the arguments once. Each recognised option either takes its value (advancing i) or returns
// at once with error set, keeping the fields read so far. The --counters check runs after the
// loop, since --simulate may come later. help and version only set flags, so errors later in the
// list still count.
StartOptions parseStartOptions(const std::vector<std::string>& args) {
    StartOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool valueAttached = false;
        if (const QtOption* qt = qtOption(a, valueAttached)) {
            // Qt options are skipped, not stored, but their value must exist. "-style" as the last
            // argument is an error, while "-style fusion" skips both arguments.
            if (qt->takesValue && !valueAttached) {
                if (i + 1 >= args.size()) {
                    o.error = a + " needs a value";
                    return o;
                }
                ++i;
            }
            // Only -platform is remembered, because it names the window system.
            if (std::strcmp(qt->name, "platform") == 0)
                o.platformNamed = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // The model is only captured here. It is checked in the hasValue branch below, after the
        // path options have had their turn.
        if (a.rfind("--simulate=", 0) == 0) {
            value = a.substr(11);
            hasValue = true;
        } else if (a == "--simulate") {
            if (i + 1 >= args.size()) {
                o.error = "--simulate needs a model: vanta or corv";
                return o;
            }
            value = args[++i];
            hasValue = true;
        }
        // --profile PATH / --screenshot PATH, or with '='.
        const auto pathOption = [&](const char* name, std::string& into) {
            const std::string flag = name;
            if (a.rfind(flag + "=", 0) == 0) {
                into = a.substr(flag.size() + 1);
            } else if (a == flag) {
                if (i + 1 >= args.size()) {
                    o.error = flag + " needs a file";
                    return true;
                }
                into = args[++i];
            } else {
                return false;
            }
            if (into.empty())
                o.error = flag + " needs a file";
            return true;
        };
        // Short-circuit evaluation lets at most one of the four match. The window check follows
        // any of them, so "--screenshot-window key:200" fails here. "--profile a.pro b.pro" is an
        // error at b.pro, but "b.pro --profile a.pro" keeps a.pro.
        if (pathOption("--profile", o.profile) || pathOption("--screenshot", o.screenshot) ||
            pathOption("--screenshot-window", o.screenshotWindow) ||
            pathOption("--counters", o.counters)) {
            if (o.error.empty() && !screenshotWindowValid(o.screenshotWindow))
                o.error = "unknown window for --screenshot-window: " + o.screenshotWindow +
                          " (main, key:1..104, light, firmware or counts)";
            if (!o.error.empty())
                return o;
            continue;
        }
        if (hasValue) {
            // A model, by the simulator name of its own product (hwi/DeviceTraits.h).
            const hwi::DeviceTraits* product = hwi::traitsOfSimName(value);
            // The second test accepts only the very traits entry that traitsOfModel gives for the
            // product's model. A simulator name that resolves to any other entry is rejected.
            if (!product || product != &hwi::traitsOfModel(product->model)) {
                o.error = "unknown model for --simulate: " + value + " (vanta or corv)";
                return o;
            }
            o.simulate = value;
        } else if (a == "--lang" || a.rfind("--lang=", 0) == 0) {
            if (a == "--lang" && i + 1 >= args.size()) {
                o.error = "--lang needs a language: zh-CN or en-US";
                return o;
            }
            // The value comes from the next argument or from after "--lang=". Both forms are
            // checked against the two exact tags, so "--lang=" is an error.
            o.language = a == "--lang" ? args[++i] : a.substr(7);
            if (o.language != "zh-CN" && o.language != "en-US") {
                o.error = "unknown language for --lang: " + o.language + " (zh-CN or en-US)";
                return o;
            }
        } else if (a == "--first-paint-exit") {
            o.firstPaintExit = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (!a.empty() && a[0] != '-') {
            // A bare path is a profile to open, as the desktop hands over a
            // file the user opened with the program.
            if (!o.profile.empty()) {
                // A second bare path is an error. A bare path after --profile counts as a second
                // profile too.
                o.error = "one profile at a time: " + o.profile + " and " + a;
                return o;
            }
            o.profile = a;
        } else {
            o.error = "unknown argument: " + a;
            return o;
        }
    }
    // Runs after the loop, so the order of --counters and --simulate does not matter. Here o is
    // returned with every field filled and error set.
    if (!o.counters.empty() && o.simulate.empty())
        o.error = "--counters needs --simulate: it sets the simulated keyboard's press counters";
    return o;
}

// The usage text comes from the same page that the manual is written from, so the two always
// agree.
std::string startUsage() {
    return platform::manual::usageText(startManual());
}

} // namespace shell
