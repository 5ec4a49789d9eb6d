// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_keyboard.h"

#include "cli/exit_codes.h"
#include "cli/terminal_text.h"
#include "hwi/pathmatch/pathmatch.h"
#include "platform/hid.h"
#include "platform/native_path.h"

#include <vector>

namespace cli {

namespace {

// Texts printed as they stand on the error stream: the first when no keyboard can be reached, the
// second when one is in use.
constexpr const char* kNotConnected = "Keyboard is not connected!";
constexpr const char* kOccupiedText = "Keyboard has be occupied!";

// With found false, entry is a default-constructed HidEntry and is not used.
struct Choice {
    bool found = false;
    platform::HidEntry entry;
};

// The keyboard interface that `list` shows as text (its path or its index).
Choice findListed(const std::string& text) {
    // The list is enumerated afresh on each call. Entries that are not keyboards are skipped but
    // still counted, so the index is a position among all HID entries: a keyboard listed third
    // matches "2". Text matches either the native path or that decimal index, and the first match
    // wins.
    const auto entries = platform::hidEnumerate();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (hwi::keyboardTypeOfPath(entries[i].path.c_str()) == 0)
            continue;
        if (platform::nativePath(entries[i].path) == text || std::to_string(i) == text)
            return {true, entries[i]};
    }
    return {};
}

} // namespace

// deviceType is set before BuildKeyTables because a key code's name depends on it; language is set
// before ResetKeySettings runs.
std::unique_ptr<CTavoModel> newModel(const std::string& language, int deviceType) {
    auto model = std::make_unique<CTavoModel>();
    model->deviceType = deviceType;
    model->BuildKeyTables();
    model->language = language;
    model->ResetKeySettings();
    return model;
}

// Before select has made a model, the traits are those traitsOrDefault gives for type 0.
const hwi::DeviceTraits& Keyboard::traits() const {
    return model_ ? model_->traits() : hwi::traitsOrDefault(0);
}

// With a path, the type comes from that entry, and hidShowOnly narrows the library to it until
// listAllAgain passes an empty path. Without one, a probe detects the type; a type of 0 is not
// refused here but by open.
int Keyboard::select(const std::string& devicePath, const std::string& language, Output& io) {
    if (!devicePath.empty()) {
        const Choice choice = findListed(devicePath);
        if (!choice.found) {
            std::fprintf(io.err, "%s\n(no keyboard interface %s is listed)\n", kNotConnected,
                         shown(devicePath).c_str());
            return kNoKeyboard;
        }
        platform::hidShowOnly(choice.entry.path);
        model_ = newModel(language, hwi::keyboardTypeOfPath(choice.entry.path.c_str()));
        return kDone;
    }
    // The device type first: the name of one key code depends on it.
    CTavoHWI probe;
    model_ = newModel(language, probe.DetectDeviceType());
    return kDone;
}

int Keyboard::selectOne(const char* commandName, const std::string& devicePath,
                        const std::string& language, Output& io) {
    // Only without --device: the model of the first keyboard found is the one counted. With a Corv
    // first and two Vantas after it, only the Corv counts, and select goes on; two Vantas first
    // would be refused with kUsage.
    if (devicePath.empty()) {
        const auto entries = platform::hidEnumerate();
        std::vector<std::size_t> same;
        hwi::Model model{};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int type = hwi::keyboardTypeOfPath(entries[i].path.c_str());
            if (type == 0)
                continue;
            if (same.empty())
                model = hwi::modelOf(type);
            if (hwi::modelOf(type) == model)
                same.push_back(i);
        }
        if (same.size() > 1) {
            std::fprintf(io.err,
                         "vantacorv-cli %s: %zu keyboards of the model %s are attached; name the "
                         "one with --device (its index or path):\n",
                         commandName, same.size(), hwi::traitsOfModel(model).name);
            // Each line is index, type, name and path, the index being the one findListed takes
            // for --device.
            for (std::size_t i : same) {
                const int type = hwi::keyboardTypeOfPath(entries[i].path.c_str());
                std::fprintf(io.err, "%zu %d %s %s\n", i, type, hwi::traitsOrDefault(type).name,
                             shown(entries[i].path).c_str());
            }
            return kUsage;
        }
    }
    return select(devicePath, language, io);
}

// model_ is dereferenced, so select must have succeeded first.
void Keyboard::listAllAgain() {
    platform::hidShowOnly(L"");
    // Not stale, at its path: the keyboard stays open, and the others are noted.
    model_->device.reopenIfStale();
}

// Needs a model from select. A type of 0 is reported as not connected without trying to create the
// device.
int Keyboard::open(Output& io) {
    if (model_->deviceType == 0 || !model_->device.__createDev()) {
        std::fprintf(io.err, "%s\n", kNotConnected);
        return kNoKeyboard;
    }
    // The library keeps a keyboard it could not open; its first transfer
    // would fail. Say so now, before anything is attempted.
    if (const auto error = platform::hidLastOpenError(); error != platform::OpenError::None) {
        std::fprintf(io.err, "%s\n(%s)\n", kOccupiedText, platform::hidOpenErrorText(error));
        // The advice line is printed only when its text is not empty.
        if (const char* advice = platform::hidOpenErrorAdvice(error); *advice)
            std::fprintf(io.err, "%s\n", advice);
        return kOccupied;
    }
    // The claim is kept in the Keyboard, so the keyboard stays claimed for as long as that object
    // holds it.
    claim_.emplace(*model_);
    if (!claim_->owns()) {
        std::fprintf(io.err, "%s\n(another operation is using it)\n", kOccupiedText);
        return kOccupied;
    }
    return kDone;
}

// Unlike selectOne, this does not refuse several keyboards of one model.
int Keyboard::selectAndOpen(const std::string& devicePath, const std::string& language,
                            Output& io) {
    if (const int code = select(devicePath, language, io); code != kDone)
        return code;
    return open(io);
}

// Refusing colours is a usage error, not a device failure.
int refuseColours(const char* commandName, const Keyboard& keyboard, Output& io) {
    std::fprintf(io.err,
                 "vantacorv-cli %s: the attached keyboard is a %s, whose lighting is left "
                 "alone; only a Vanta takes colours\n",
                 commandName, keyboard.modelName());
    return kUsage;
}

int deviceFailed(const char* step, Output& io) {
    std::fprintf(io.err, "The keyboard did not complete %s.\n", step);
    return kDeviceFailed;
}

// Only a damaged reply gets the longer text saying nothing was taken; any other failure prints the
// plain deviceFailed line, and both return kDeviceFailed.
int readFailed(const char* step, const CTavoHWI& device, Output& io) {
    if (device.lastTransferFailure() != hwi::TransferFailure::DamagedReply)
        return deviceFailed(step, io);
    std::fprintf(io.err,
                 "The keyboard did not complete %s: its reply was damaged, and nothing of it "
                 "was taken.\n",
                 step);
    return kDeviceFailed;
}

} // namespace cli
