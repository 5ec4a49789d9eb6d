// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/umockdev/emulated_bus.h"

#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <linux/hidraw.h>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace umockdev_test {

namespace {

// One Node per keyboard of kBusKeyboards; a node's index is the same as its keyboard's index
// there.
constexpr std::size_t kCount = std::size(kBusKeyboards);

// A vendor-defined report of 64 bytes each way, as the configuration
// interface declares it.
constexpr std::uint8_t kReportDescriptor[] = {
    0x06, 0x00, 0xff, // usage page (vendor defined 0xff00)
    0x09, 0x01,       // usage 1
    0xa1, 0x01,       // collection (application)
    0x15, 0x00,       //   logical minimum 0
    0x26, 0xff, 0x00, //   logical maximum 255
    0x75, 0x08,       //   report size 8
    0x95, 0x40,       //   report count 64
    0x09, 0x01,       //   usage 1
    0x81, 0x02,       //   input (data, variable, absolute)
    0x95, 0x40,       //   report count 64
    0x09, 0x01,       //   usage 1
    0x91, 0x02,       //   output (data, variable, absolute)
    0xc0,             // end collection
};

// A read from hidraw carries the report without its leading report ID byte, so a read answers with
// at most kReportSize - 1 bytes.
constexpr std::size_t kPayload = platform::kReportSize - 1;
// The key under which a client object keeps the node generation its open saw.
constexpr const char* kGeneration = "vantacorv-open-generation";

std::string busFile() {
    return std::string(VANTACORV_TEST_DIR) + "/usb_bus.umockdev";
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The records of the bus file that lie under a sysfs path (the device and
// everything below it), parents first as the file has them.
std::string recordsUnder(const std::string& bus, const std::string& sysPath) {
    // Records are separated by blank lines, and each starts with "P: " and its path without
    // "/sys". An exact match, or a match followed by "/", keeps only that device and its children:
    // a path ending in 1-1 takes 1-1/x but not 1-10.
    const std::string prefix = "P: " + sysPath.substr(std::strlen("/sys"));
    std::string out;
    std::size_t at = 0;
    while (at < bus.size()) {
        std::size_t end = bus.find("\n\n", at);
        if (end == std::string::npos)
            end = bus.size();
        const std::string record = bus.substr(at, end - at);
        const std::string head = record.substr(0, record.find('\n'));
        if (head == prefix || head.rfind(prefix + "/", 0) == 0)
            out += record + "\n\n";
        // Steps past the "\n\n" separator; the last record, which has none, ends the loop.
        at = end + 2;
    }
    return out;
}

// The sysfs paths of a device's hidraw nodes, deepest first (remove order).
std::vector<std::string> hidrawPaths(const std::string& records) {
    std::vector<std::string> paths;
    std::istringstream lines(records);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("P: ", 0) == 0 && line.find("/hidraw/") != std::string::npos)
            paths.insert(paths.begin(), "/sys" + line.substr(3));
    return paths;
}

// The /dev nodes (relative to /dev) that a device's records make.
std::vector<std::string> nodeNames(const std::string& records) {
    std::vector<std::string> names;
    std::istringstream lines(records);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("N: ", 0) == 0)
            names.push_back(line.substr(3));
    return names;
}

std::string awayName(const std::string& node) {
    std::string name = node;
    // The name is flattened so it stays directly in /dev: bus/usb/001/002 steps aside as
    // .away-bus_usb_001_002.
    std::replace(name.begin(), name.end(), '/', '_');
    return ".away-" + name;
}

// The client's memory behind an ioctl argument, as a copy of ours.
std::vector<std::uint8_t> bytesOf(UMockdevIoctlData* data) {
    guint8* bytes = nullptr;
    gint length = 0;
    // umockdev hands back a newly allocated copy, freed here after copying it; a negative length
    // is taken as no bytes.
    umockdev_ioctl_data_retrieve(data, &bytes, &length);
    std::vector<std::uint8_t> copy(bytes, bytes + std::max(length, 0));
    g_free(bytes);
    return copy;
}

// Fills the structure an ioctl argument points to with value.
template <typename T> bool answerWith(UMockdevIoctlData* arg, const T& value) {
    GError* error = nullptr;
    // Reaches the client's memory at the pointer held in the argument, sized for T; if that cannot
    // be done the caller answers EFAULT.
    UMockdevIoctlData* target = umockdev_ioctl_data_resolve(arg, 0, sizeof(T), &error);
    g_clear_error(&error);
    if (!target)
        return false;
    // update takes a non-const pointer, so value is copied first.
    T copy = value;
    umockdev_ioctl_data_update(target, 0, reinterpret_cast<guint8*>(&copy), sizeof copy);
    umockdev_ioctl_data_unref(target);
    return true;
}

} // namespace

struct EmulatedBus::Impl {
    // Everything a keyboard's node keeps between calls. Every field is read and written under
    // Impl::mutex, by both the loop thread and the test thread.
    struct Node {
        explicit Node(sim::Model model) : keyboard(model) {}
        sim::SimKeyboard keyboard;
        UMockdevIoctlBase* handler = nullptr;
        int bell = -1;     // the pty master under the node
        int bellSide = -1; // our own hold on its slave: keeps it alive, drains the bell
        bool plugged = true;
        int generation = 1; // bumped by each unplug; opens before it are gone
        std::deque<platform::Report> waiting;
        NodeFault fault;
        // Read and write calls counted since the last setFault; a fault's at is compared with
        // these.
        std::uint64_t reads = 0;
        std::uint64_t writes = 0;
        // Every write's bytes, malformed ones included, for tests that check what went over the
        // wire.
        std::vector<std::vector<std::uint8_t>> written;
        std::uint64_t malformed = 0;
        std::uint64_t emptyReads = 0;
    };

    UMockdevTestbed* testbed = nullptr;
    std::string bus;
    std::vector<std::unique_ptr<Node>> nodes;
    mutable std::mutex mutex; // guards the nodes' fields against the test thread

    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::thread thread;

    Impl() {
        // The bus file's text is kept, because unplug and plug back cut the keyboard's records out
        // of it again later.
        bus = readText(busFile());
        testbed = umockdev_testbed_new();
        GError* error = nullptr;
        if (!umockdev_testbed_add_from_file(testbed, busFile().c_str(), &error)) {
            const std::string text = error ? error->message : "unknown error";
            g_clear_error(&error);
            g_object_unref(testbed);
            throw std::runtime_error("the bus does not load: " + text);
        }
        for (const BusKeyboard& k : kBusKeyboards)
            nodes.push_back(std::make_unique<Node>(k.model));

        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        std::promise<void> ready;
        // The handlers are attached on the loop's own thread, with its context as the thread
        // default, so umockdev dispatches their signals on this loop. The constructor waits on
        // ready until every node is attached.
        thread = std::thread([this, &ready] {
            g_main_context_push_thread_default(context);
            for (std::size_t i = 0; i < kCount; ++i)
                attach(i);
            ready.set_value();
            g_main_loop_run(loop);
            g_main_context_pop_thread_default(context);
        });
        ready.get_future().wait();
    }

    ~Impl() {
        // The loop stops and its thread is joined before handlers and descriptors go, so no
        // callback runs on a node that is being freed.
        g_main_loop_quit(loop);
        thread.join();
        for (auto& node : nodes) {
            if (node->bellSide >= 0)
                ::close(node->bellSide);
            if (node->handler)
                g_object_unref(node->handler);
        }
        g_main_loop_unref(loop);
        g_main_context_unref(context);
        g_object_unref(testbed);
    }

    // Runs f on the loop's thread and waits for it.
    void onLoop(std::function<void()> f) {
        // On the loop's own thread f runs at once, because waiting for the loop to run it there
        // would never end.
        if (std::this_thread::get_id() == thread.get_id()) {
            f();
            return;
        }
        struct Call {
            std::function<void()> f;
            std::promise<void> done;
        };
        // call lives on this frame. future.wait keeps the frame in place until the callback has
        // run f and set done.
        Call call{std::move(f), {}};
        auto future = call.done.get_future();
        g_main_context_invoke(
            context,
            [](gpointer data) -> gboolean {
                auto* c = static_cast<Call*>(data);
                c->f();
                c->done.set_value();
                return G_SOURCE_REMOVE;
            },
            &call);
        future.wait();
    }

    // Connects a node's handler and takes hold of the pty under it. Loop thread.
    void attach(std::size_t i) {
        Node& node = *nodes[i];
        const char* dev = kBusKeyboards[i].configNode;
        // The handler and its signals are set up only once per node; a second attach only takes a
        // fresh hold of the pty.
        if (!node.handler) {
            node.handler = umockdev_ioctl_base_new();
            g_signal_connect(node.handler, "handle-ioctl", G_CALLBACK(&Impl::onIoctl), this);
            g_signal_connect(node.handler, "handle-read", G_CALLBACK(&Impl::onRead), this);
            g_signal_connect(node.handler, "handle-write", G_CALLBACK(&Impl::onWrite), this);
            // The node's index travels with the handler, so each callback can find its node again
            // through nodeOf.
            g_object_set_data(G_OBJECT(node.handler), "node", GSIZE_TO_POINTER(i));
            GError* error = nullptr;
            if (!umockdev_testbed_attach_ioctl(testbed, dev, node.handler, &error)) {
                const std::string text = error ? error->message : "unknown error";
                g_clear_error(&error);
                throw std::runtime_error(std::string("cannot attach to ") + dev + ": " + text);
            }
        }
        node.bell = umockdev_testbed_get_dev_fd(testbed, dev);
        if (node.bell < 0)
            throw std::runtime_error(std::string(dev) + " has no pty under it");
        if (node.bellSide >= 0)
            ::close(node.bellSide);
        // Opening the slave side ourselves keeps the pty open. O_NONBLOCK lets drain stop when
        // nothing is left instead of blocking.
        node.bellSide = ::open(ptsname(node.bell), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (node.bellSide < 0)
            throw std::runtime_error(std::string("cannot open the pty of ") + dev);
        // Raw mode passes each bell byte straight through, without waiting for a newline, and
        // without echoing it back to the master.
        termios raw{};
        ::tcgetattr(node.bellSide, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(node.bellSide, TCSANOW, &raw);
        drain(node);
    }

    static void drain(Node& node) {
        char sink[64];
        // Reads until the pty holds nothing more, so no leftover bell makes a poll on the node
        // report a reply that is not there.
        while (node.bellSide >= 0 && ::read(node.bellSide, sink, sizeof sink) > 0) {
        }
    }

    static void ring(Node& node) {
        const char byte = 1;
        // One byte written to the master makes a poller of the node wake up.
        if (node.bell >= 0 && ::write(node.bell, &byte, 1) != 1)
            return; // a pty with nobody left on it: nothing waits for the bell
    }

    Node* nodeOf(UMockdevIoctlBase* handler, std::size_t& index) {
        index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(handler), "node"));
        return nodes[index].get();
    }

    // A call on a node, taken with the bus locked. Calls of an open from
    // before the last unplug are answered ENODEV here and go no further.
    struct Call {
        Impl* impl;
        std::size_t index = 0;
        std::unique_lock<std::mutex> lock;
        Node* node;

        Call(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self)
            : impl(static_cast<Impl*>(self)), lock(impl->mutex),
              node(impl->nodeOf(handler, index)) {
            // A stale call is answered here, and node is left null, so each handler returns at
            // once.
            if (stale(*node, client)) {
                complete(client, -1, ENODEV);
                node = nullptr;
            }
        }
    };

    // Opens from before the last unplug talk to a device that is gone.
    static bool stale(const Node& node, UMockdevIoctlClient* client) {
        const int seen = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(client), kGeneration));
        // seen is 0 for an open that never asked for the descriptor size, and only an unplug makes
        // such an open stale. An open made at generation 1 is stale once an unplug has made it 2,
        // even after plug back.
        return !node.plugged || (seen != 0 && seen != node.generation);
    }

    // The fault armed for this call, if it strikes now.
    static bool strikes(Node& node, NodeFault::Call call) {
        // Every call of the kind is counted, faulted or not. at counts from 1, so at = 3 with
        // Call::Write strikes the third write after setFault, and only that one, since the count
        // only grows; at = 0 arms nothing.
        std::uint64_t& count = call == NodeFault::Call::Read ? node.reads : node.writes;
        ++count;
        return node.fault.at != 0 && node.fault.call == call && node.fault.at == count;
    }

    static void complete(UMockdevIoctlClient* client, long result, int error) {
        umockdev_ioctl_client_complete(client, result, error);
    }

    static gboolean onIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client,
                            gpointer self) {
        Call call(handler, client, self);
        if (!call.node)
            return TRUE;
        const std::size_t index = call.index;
        Node& node = *call.node;
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        const unsigned long request = umockdev_ioctl_client_get_request(client);
        bool answered = false;
        // A new open starts with no replies queued and no bell pending, and takes the node's
        // current generation.
        if (request == HIDIOCGRDESCSIZE) {
            // hidapi asks this first on every open: a fresh open has no reports waiting.
            g_object_set_data(G_OBJECT(client), kGeneration, GINT_TO_POINTER(node.generation));
            node.waiting.clear();
            drain(node);
            answered = answerWith(arg, static_cast<int>(sizeof kReportDescriptor));
        } else if (request == HIDIOCGRDESC) {
            hidraw_report_descriptor value{};
            value.size = sizeof kReportDescriptor;
            std::memcpy(value.value, kReportDescriptor, sizeof kReportDescriptor);
            answered = answerWith(arg, value);
        } else if (request == HIDIOCGRAWINFO) {
            hidraw_devinfo value{};
            value.bustype = 3; // BUS_USB
            value.vendor = 0x0483;
            // hidraw_devinfo's product field is signed 16 bits, so the traits' product ID is cast
            // to fit.
            value.product = static_cast<__s16>(sim::traitsOf(kBusKeyboards[index].model).productId);
            answered = answerWith(arg, value);
        } else {
            // Any other request is refused with ENOTTY, as for an ioctl the device does not
            // support.
            complete(client, -1, ENOTTY);
            return TRUE;
        }
        // An argument that could not be reached is answered EFAULT.
        if (answered)
            complete(client, 0, 0);
        else
            complete(client, -1, EFAULT);
        return TRUE;
    }

    static gboolean onWrite(UMockdevIoctlBase* handler, UMockdevIoctlClient* client,
                            gpointer self) {
        Call call(handler, client, self);
        if (!call.node)
            return TRUE;
        Impl* impl = call.impl;
        const std::size_t index = call.index;
        auto& lock = call.lock;
        Node& node = *call.node;
        // A struck write never reaches the keyboard. Remove unplugs the node and answers ENODEV.
        // Short claims fault.value bytes were taken. Any other kind fails with fault.value as
        // errno.
        if (strikes(node, NodeFault::Call::Write)) {
            const NodeFault fault = node.fault;
            if (fault.kind == NodeFault::Kind::Remove) {
                // unplugNow takes the mutex itself, and std::mutex cannot be locked twice by one
                // thread.
                lock.unlock();
                impl->unplugNow(index);
                complete(client, -1, ENODEV);
            } else if (fault.kind == NodeFault::Kind::Short) {
                // Part of the report taken, none of it delivered.
                complete(client, fault.value, 0);
            } else {
                complete(client, -1, fault.value);
            }
            return TRUE;
        }
        const std::vector<std::uint8_t> data = bytesOf(umockdev_ioctl_client_get_arg(client));
        const long length = static_cast<long>(data.size());
        node.written.push_back(data);
        // Only a write of exactly kReportSize bytes, with report ID 0 first, reaches the keyboard.
        // Any other write is counted as malformed, yet reported as fully written.
        if (data.size() != platform::kReportSize || data[0] != 0) {
            ++node.malformed;
            complete(client, length, 0);
            return TRUE;
        }
        platform::Report report{};
        std::memcpy(report.data(), data.data(), report.size());
        std::vector<platform::Report> replies;
        // The keyboard answers with any number of replies, and with a link event when the report
        // makes it leave the bus.
        const sim::LinkEvent event = node.keyboard.handleReport(report, replies);
        const bool wasEmpty = node.waiting.empty();
        node.waiting.insert(node.waiting.end(), replies.begin(), replies.end());
        // The bell rings only when the queue turns non-empty; onRead rings again while replies
        // remain, so one pending byte stands for the whole queue.
        if (wasEmpty && !node.waiting.empty())
            ring(node);
        // The writer gets its answer before any unplug, so its write succeeds.
        complete(client, length, 0);
        if (event != sim::LinkEvent::None) {
            // A restart stays away for the keyboard's restartMs. Any other event comes back after
            // the 1 ms minimum plugBackAfter keeps.
            const int away =
                event == sim::LinkEvent::Restart ? node.keyboard.timing().restartMs : 0;
            lock.unlock();
            impl->unplugNow(index);
            impl->plugBackAfter(index, away);
        }
        return TRUE;
    }

    static gboolean onRead(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self) {
        Call call(handler, client, self);
        if (!call.node)
            return TRUE;
        Impl* impl = call.impl;
        const std::size_t index = call.index;
        auto& lock = call.lock;
        Node& node = *call.node;
        // Without a fault a read takes the whole payload; a struck Short read takes fault.value
        // bytes instead.
        std::size_t length = kPayload;
        if (strikes(node, NodeFault::Call::Read)) {
            const NodeFault fault = node.fault;
            if (fault.kind == NodeFault::Kind::Remove) {
                lock.unlock();
                impl->unplugNow(index);
                complete(client, -1, ENODEV);
                return TRUE;
            }
            if (fault.kind == NodeFault::Kind::Error) {
                complete(client, -1, fault.value);
                return TRUE;
            }
            length = static_cast<std::size_t>(fault.value);
        }
        // Nothing queued answers EAGAIN, as a non-blocking hidraw read would, and drains the bell
        // so a poll does not wake again for nothing.
        if (node.waiting.empty()) {
            ++node.emptyReads;
            drain(node);
            complete(client, -1, EAGAIN);
            return TRUE;
        }
        const platform::Report report = node.waiting.front();
        node.waiting.pop_front();
        // Drain, then ring again only if replies remain, so the pty is readable exactly while
        // something is queued.
        drain(node);
        if (!node.waiting.empty())
            ring(node);
        UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
        // bytesOf is used here only to learn the size of the client's buffer; a smaller buffer
        // gets a shortened reply.
        length = std::min(length, bytesOf(buffer).size());
        // Starting at report.data() + 1 skips the report ID byte, as a hidraw read does.
        umockdev_ioctl_data_update(buffer, 0, const_cast<guint8*>(report.data() + 1),
                                   static_cast<gint>(length));
        complete(client, static_cast<long>(length), 0);
        return TRUE;
    }

    // Loop thread.
    void unplugNow(std::size_t i) {
        // bus is not changed after the constructor, so it is read here without the lock.
        const std::string records = recordsUnder(bus, kBusKeyboards[i].usbPath);
        {
            std::lock_guard<std::mutex> lock(mutex);
            Node& node = *nodes[i];
            // A node that is already out is left alone, so a second unplug, from a fault and then
            // a link event, changes nothing.
            if (!node.plugged)
                return;
            node.plugged = false;
            // A new generation makes every earlier open stale, even after plug back.
            ++node.generation;
            node.waiting.clear();
            // Whoever polls the old node wakes and finds it gone.
            ring(node);
        }
        // hidrawPaths gives the deepest first, so the children's remove events go out before the
        // USB device's.
        for (const std::string& path : hidrawPaths(records))
            umockdev_testbed_uevent(testbed, path.c_str(), "remove");
        umockdev_testbed_uevent(testbed, kBusKeyboards[i].usbPath, "remove");
        // The tree goes in one step, as the kernel's does: whoever lists the
        // devices meanwhile sees the keyboard whole or not at all, never a
        // half-removed tree.
        namespace fs = std::filesystem;
        const fs::path root = rootDirectory();
        const fs::path gone = root / (".gone-" + std::to_string(i));
        // usbPath starts with '/', so + 1 makes it relative to the testbed root. The rename takes
        // the whole tree away in one step.
        fs::rename(root / (kBusKeyboards[i].usbPath + 1), gone);
        // Links into the renamed tree dangle from here on, and are removed before the tree itself
        // is deleted.
        removeDanglingLinks();
        fs::remove_all(gone);
        // The testbed keeps its /dev nodes (and would not make them again):
        // they step aside until the device returns, so that opening one fails
        // as opening a node of an unplugged device does.
        for (const std::string& node : nodeNames(records))
            std::filesystem::rename(rootDirectory() + "/dev/" + node,
                                    rootDirectory() + "/dev/" + awayName(node));
    }

    // The testbed leaves the class and bus links of a removed device behind,
    // and would refuse to add the device again over them.
    void removeDanglingLinks() {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Uses error_code overloads throughout, so an error ends the walk instead of throwing.
        const fs::path root = fs::path(rootDirectory()) / "sys";
        std::vector<fs::path> dangling;
        // exists follows the link, so it is false exactly for a link whose target is gone.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_symlink(ec) && !fs::exists(it->path(), ec))
                dangling.push_back(it->path());
        // Links are removed only after the walk, so removing them does not disturb the iterator.
        for (const fs::path& link : dangling)
            fs::remove(link, ec);
    }

    std::string rootDirectory() const {
        // The testbed returns a newly allocated string, freed here once copied.
        gchar* root = umockdev_testbed_get_root_dir(testbed);
        std::string path = root;
        g_free(root);
        return path;
    }

    // Loop thread.
    void plugBackNow(std::size_t i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (nodes[i]->plugged)
                return;
        }
        const std::string records = recordsUnder(bus, kBusKeyboards[i].usbPath);
        // Nodes come back under their own names first. The N: lines are dropped before adding the
        // records, because the testbed would not make those nodes again.
        for (const std::string& node : nodeNames(records))
            std::filesystem::rename(rootDirectory() + "/dev/" + awayName(node),
                                    rootDirectory() + "/dev/" + node);
        std::string withoutNodes;
        std::istringstream lines(records);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("N: ", 0) != 0)
                withoutNodes += line + "\n";
        GError* error = nullptr;
        // A failure here throws on the loop's thread.
        if (!umockdev_testbed_add_from_string(testbed, withoutNodes.c_str(), &error)) {
            const std::string text = error ? error->message : "unknown error";
            g_clear_error(&error);
            throw std::runtime_error("the keyboard does not come back: " + text);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            // plugged turns true before the add events, so a client that opens on seeing them is
            // not refused as stale.
            nodes[i]->plugged = true;
        }
        // Add events go out in the reverse of removal: the USB device first, then the hidraw
        // nodes, parents first.
        umockdev_testbed_uevent(testbed, kBusKeyboards[i].usbPath, "add");
        std::vector<std::string> paths = hidrawPaths(records);
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            umockdev_testbed_uevent(testbed, it->c_str(), "add");
    }

    void plugBackAfter(std::size_t i, int ms) {
        struct Later {
            Impl* impl;
            std::size_t index;
        };
        // A delay of 0 or less becomes 1 ms.
        GSource* source = g_timeout_source_new(static_cast<guint>(std::max(ms, 1)));
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                auto* later = static_cast<Later*>(data);
                later->impl->plugBackNow(later->index);
                return G_SOURCE_REMOVE;
            },
            new Later{this, i}, [](gpointer data) { delete static_cast<Later*>(data); });
        g_source_attach(source, context);
        // Once attached the context holds its own reference, so this one can go.
        g_source_unref(source);
    }
};

bool EmulatedBus::available() {
    const char* preload = std::getenv("LD_PRELOAD");
    // True only when umockdev's preload library is named in LD_PRELOAD, which must be set before
    // the process starts.
    return preload && std::strstr(preload, "libumockdev-preload") != nullptr;
}

EmulatedBus::EmulatedBus() : impl_(std::make_unique<Impl>()) {}

EmulatedBus::~EmulatedBus() = default;

std::vector<std::pair<std::string, std::string>> EmulatedBus::environment() const {
    // Programs started with this variable open the devices of this testbed.
    return {{"UMOCKDEV_DIR", rootDir()}};
}

std::string EmulatedBus::rootDir() const {
    return impl_->rootDirectory();
}

sim::SimKeyboard& EmulatedBus::keyboard(std::size_t i) {
    // Handed back without the lock; at throws std::out_of_range for an index that is not a node's.
    return impl_->nodes.at(i)->keyboard;
}

std::vector<std::vector<std::uint8_t>> EmulatedBus::written(std::size_t i) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Returns a copy made under the lock, so the caller may keep it while the loop goes on
    // writing.
    return impl_->nodes.at(i)->written;
}

std::uint64_t EmulatedBus::malformedWrites(std::size_t i) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->nodes.at(i)->malformed;
}

std::uint64_t EmulatedBus::emptyReads(std::size_t i) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->nodes.at(i)->emptyReads;
}

void EmulatedBus::setFault(std::size_t i, const NodeFault& fault) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto& node = *impl_->nodes.at(i);
    node.fault = fault;
    // Both counts restart, so fault.at counts from the next call after this one.
    node.reads = 0;
    node.writes = 0;
}

EmulatedBus::Calls EmulatedBus::calls(std::size_t i) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const auto& node = *impl_->nodes.at(i);
    return {node.reads, node.writes};
}

void EmulatedBus::unplug(std::size_t i) {
    // The work runs on the loop's thread, and this call returns only once it is done.
    impl_->onLoop([this, i] { impl_->unplugNow(i); });
}

void EmulatedBus::plugBack(std::size_t i) {
    impl_->onLoop([this, i] { impl_->plugBackNow(i); });
}

bool EmulatedBus::plugged(std::size_t i) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->nodes.at(i)->plugged;
}

void EmulatedBus::setNodeMode(std::size_t i, unsigned mode) {
    // configNode is a /dev path under the testbed root; chmod changes the mode of the node file
    // itself.
    const std::string node = rootDir() + kBusKeyboards[i].configNode;
    if (::chmod(node.c_str(), mode) != 0)
        throw std::runtime_error("cannot change the mode of " + node);
}

} // namespace umockdev_test
