// SPDX-License-Identifier: GPL-3.0-or-later
// An emulated kernel for the hidapi path: umockdev's sysfs tree, udev
// properties and /dev nodes of usb_bus.umockdev, with the configuration
// interface of each keyboard answered by the simulator's keyboard logic.
//
// The program under test (in this process or a child started with
// environment()) runs the real hidapi and libudev against it. Each
// configuration node behaves as a hidraw node does:
//   - a write carries the report ID in byte 0 and reaches the keyboard whole;
//   - a read hands back one input report, without a report ID and without
//     padding, and poll() says readable exactly while a report waits;
//   - reports wait per open, and an open starts with none;
//   - once the device is removed, reads and writes fail with ENODEV and
//     poll() reports a hang-up.
// Behind the node, umockdev's ioctl socket carries the HID ioctls, reads and
// writes to a GLib loop on a thread of this object; a pseudo-terminal under
// the node only rings the bell for poll(): one byte stands there while a
// report waits.
#pragma once

#include "platform/hid.h"
#include "sim/sim_keyboard.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace umockdev_test {

// A keyboard of the bus: its USB device, its configuration node and the
// keyboard logic behind that node.
struct BusKeyboard {
    const char* usbPath;    // sysfs path of the USB device
    const char* configNode; // /dev node of interface 01
    const char* typingNode; // /dev node of interface 00
    sim::Model model;
};

// The three keyboards of usb_bus.umockdev, in the order hidapi lists them.
inline constexpr BusKeyboard kBusKeyboards[] = {
    {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1", "/dev/hidraw1", "/dev/hidraw0",
     sim::Model::Vanta},
    {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2", "/dev/hidraw3", "/dev/hidraw2",
     sim::Model::Corv},
    {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3", "/dev/hidraw5", "/dev/hidraw4",
     sim::Model::Third},
};

// A fault the node itself produces: the kernel's side, not the keyboard's.
struct NodeFault {
    enum class Call { Read, Write };
    enum class Kind {
        Error,  // the call fails with errno `value`
        Short,  // a read hands back only `value` bytes of the report; a write
                // takes only `value` bytes and delivers nothing
        Remove, // the device is unplugged as the call arrives; the call fails with ENODEV
    };
    Call call = Call::Read;
    std::uint64_t at = 0; // the call it strikes, counted from 1 since the fault was set; 0: none
    Kind kind = Kind::Error;
    int value = 0;
};

class EmulatedBus {
  public:
    // True when umockdev's preload is in this process, which every test of
    // the bus needs (the test program's main arranges it).
    static bool available();

    EmulatedBus();
    ~EmulatedBus();
    EmulatedBus(const EmulatedBus&) = delete;
    EmulatedBus& operator=(const EmulatedBus&) = delete;

    // What a child process needs to see this bus (the preload comes with the
    // environment it inherits).
    std::vector<std::pair<std::string, std::string>> environment() const;
    std::string rootDir() const;

    // The keyboard logic behind keyboard i of kBusKeyboards.
    sim::SimKeyboard& keyboard(std::size_t i);

    // Every report written to keyboard i's node since start, as written.
    std::vector<std::vector<std::uint8_t>> written(std::size_t i) const;
    // Reports the node refused because they were not one 65-byte report
    // with report ID 0.
    std::uint64_t malformedWrites(std::size_t i) const;
    // Reads of keyboard i's node that found no report waiting.
    std::uint64_t emptyReads(std::size_t i) const;

    // Arms a fault on keyboard i's node (a default NodeFault arms none);
    // calls are counted from now.
    void setFault(std::size_t i, const NodeFault& fault);
    // Reads and writes of keyboard i's node since the fault was last set.
    struct Calls {
        std::uint64_t reads = 0;
        std::uint64_t writes = 0;
    };
    Calls calls(std::size_t i) const;

    // Unplugs keyboard i: the remove events go out, the sysfs tree and the
    // nodes go, open handles fail from now on.
    void unplug(std::size_t i);
    // Plugs it back with the same paths, announcing the add events.
    void plugBack(std::size_t i);
    bool plugged(std::size_t i) const;
    // Chooses the owner and mode of keyboard i's configuration node.
    void setNodeMode(std::size_t i, unsigned mode);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace umockdev_test
