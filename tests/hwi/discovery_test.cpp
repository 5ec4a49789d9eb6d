// SPDX-License-Identifier: GPL-3.0-or-later
// The interface search in its three forms and the device lifecycle, against
// in-memory interfaces.
#include "hwi/TavoHWI.h"
#include "platform/hid_memory.h"
#include "tests/support/traits_param.h"

#include <chrono>
#include <gtest/gtest.h>

using platform::MemoryHidAttachment;
using platform::MemoryHidDevice;

namespace {

// Interface 1 is the default, the one discovery accepts. Tests pass 0 for a device that discovery
// must skip.
std::shared_ptr<MemoryHidDevice> keyboard(std::uint16_t pid, int iface = 1) {
    return std::make_shared<MemoryHidDevice>(0x0483, pid, iface);
}

// Answers every version request with the given r[0..63].
void answerVersion(MemoryHidDevice& device, std::vector<std::uint8_t> payload) {
    // Only reports whose byte 2 is 0xF9 get a reply. Any other report is taken silently, which is
    // how an unanswered request is modelled.
    device.setResponder(
        [payload](const platform::Report& out, std::vector<platform::Report>& replies) {
            if (out[2] != 0xF9)
                return;
            platform::Report reply{};
            // The payload starts at reply index 1, so payload[i] lands in reply[i+1] and reply[0]
            // stays zero.
            std::copy(payload.begin(), payload.end(), reply.begin() + 1);
            replies.push_back(reply);
        });
}

std::vector<std::uint8_t> versionPayload(const std::string& text) {
    // payload[1] echoes the 0xF9 command, and the text starts at payload[2]. That leaves at most
    // 62 characters, and the zero fill ends any shorter text.
    std::vector<std::uint8_t> payload(64, 0);
    payload[1] = 0xF9;
    std::copy(text.begin(), text.end(), payload.begin() + 2);
    return payload;
}

// Only an interface-0 device exists, so all three search forms find nothing and no device is
// opened.
TEST(Discovery, NothingPresent) {
    auto mouse = keyboard(0x512b, 0);
    MemoryHidAttachment attach(mouse);
    CTavoHWI hwi;
    EXPECT_FALSE(hwi.DetectDevice());
    EXPECT_EQ(hwi.DetectDeviceType(), 0);
    EXPECT_FALSE(hwi.__createDev());
    wchar_t text[64];
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text));
    EXPECT_FALSE(mouse->isOpen());
}

// Interfaces are listed in attachment order. The search skips interface 0 and takes the first
// match, so all three forms agree on `first`, of type 2.
TEST(Discovery, SkipsOtherInterfacesAndUsesTheLowestMatchingIndexInAllForms) {
    auto other = keyboard(0x512b, 0); // mi_00: not the configuration interface
    auto first = keyboard(0x512b);    // type 2
    auto second = keyboard(0x502b);   // type 1, later in the list
    MemoryHidAttachment a(other), b(first), c(second);
    CTavoHWI hwi;
    EXPECT_TRUE(hwi.DetectDevice());
    EXPECT_EQ(hwi.DetectDeviceType(), 2);
    // Detection only enumerates; __createDev is the first call that opens a device.
    EXPECT_FALSE(first->isOpen()); // detection opens nothing
    ASSERT_TRUE(hwi.__createDev());
    EXPECT_TRUE(first->isOpen());
    EXPECT_FALSE(second->isOpen());
    EXPECT_FALSE(other->isOpen());
}

class DiscoveryOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

TEST_P(DiscoveryOfProduct, TypesFollowTheProduct) {
    const hwi::DeviceTraits& product = GetParam();
    MemoryHidAttachment attach(keyboard(product.productId));
    EXPECT_EQ(CTavoHWI().DetectDeviceType(), product.deviceType) << std::hex << product.productId;
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, DiscoveryOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

TEST(Lifecycle, SecondCreateKeepsTheFirstTransportAndCloseIsHarmless) {
    auto device = keyboard(0x502b);
    answerVersion(*device, versionPayload("V1.0"));
    MemoryHidAttachment attach(device);
    CTavoHWI hwi;
    // Closing an object that was never opened still returns true.
    EXPECT_TRUE(hwi.__closeDev()); // closed: harmless
    ASSERT_TRUE(hwi.__createDev());
    // While the device is busy any new open fails, so the second create and the read can succeed
    // only on the transport already open.
    device->setBusy(true); // a new open would now fail
    EXPECT_TRUE(hwi.__createDev());
    wchar_t text[64];
    EXPECT_TRUE(hwi.ReadKeyboardVersion(text));
    // A single report was written, the version request, so the second create sent nothing to the
    // device.
    EXPECT_EQ(device->written().size(), 1u);

    EXPECT_TRUE(hwi.__closeDev());
    EXPECT_FALSE(device->isOpen());
    EXPECT_TRUE(hwi.__closeDev());
    // After closing, reads fail until __createDev is called again.
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text)); // closed again
}

TEST(Version, RequestIsExactAndReplyTextEndsAtFirstZero) {
    auto device = keyboard(0x512b);
    auto payload = versionPayload("V1.0");
    // Poisoning r[0] and r[1] shows the text is read from r[2] onward only.
    payload[0] = 0x55; // r[0] and r[1] are not looked at
    payload[1] = 0x66;
    answerVersion(*device, payload);
    MemoryHidAttachment attach(device);
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    // Filling with '#' shows that ReadKeyboardVersion writes the terminating zero itself.
    std::fill(std::begin(text), std::end(text), L'#');
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(std::wstring(text), L"V1.0");

    ASSERT_EQ(device->written().size(), 1u);
    // The request is one report of all zeros except byte 2, which is 0xF9.
    platform::Report expected{};
    expected[2] = 0xF9;
    EXPECT_EQ(device->written()[0], expected);
}

TEST(Version, FullLengthTextAndCodePageConversion) {
    // The text fills all 62 bytes with no zero among them, so the reader must stop at the end of
    // the reply and still terminate the 64-wide buffer.
    const std::string longest(62, 'A');
    auto device = keyboard(0x502b);
    answerVersion(*device, versionPayload(longest));
    MemoryHidAttachment attach(device);
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    std::fill(std::begin(text), std::end(text), L'#');
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(std::wstring(text), std::wstring(62, L'A'));

    answerVersion(*device, versionPayload("\xed\x82\xa4 1.2"));
    // The result follows the new responder, so getHardwareVersion asks the keyboard again rather
    // than returning the text from the earlier read.
    EXPECT_EQ(std::wstring(hwi.getHardwareVersion()), L"\uD0A4 1.2");
}

TEST(Failures, OccupiedInterfaceOpensAsCreatedButEveryTransferFails) {
    auto device = keyboard(0x502b);
    answerVersion(*device, versionPayload("V1.0"));
    device->setBusy(true);
    MemoryHidAttachment attach(device);
    CTavoHWI hwi;
    // A matching interface counts as created even though opening it fails. The failure appears at
    // the first transfer, which writes nothing, and hidLastOpenError records Busy.
    EXPECT_TRUE(hwi.__createDev()); // a matching interface exists
    wchar_t text[64];
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text));
    EXPECT_TRUE(device->written().empty());
    EXPECT_EQ(platform::hidLastOpenError(), platform::OpenError::Busy);
}

TEST(Failures, SilentKeyboardTimesOutInsteadOfHanging) {
    auto device = keyboard(0x502b); // takes reports, never answers
    MemoryHidAttachment attach(device);
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Without a reply, the read must give up within 2.5 s, and it makes only one write, without
    // retrying.
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
    EXPECT_EQ(device->written().size(), 1u);
}

TEST(Failures, UnpluggedWhileOpenFailsTheNextTransfer) {
    auto device = keyboard(0x502b);
    answerVersion(*device, versionPayload("V1.0"));
    auto attach = std::make_unique<MemoryHidAttachment>(device);
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    // Destroying the attachment models an unplug while the device is open.
    attach.reset();
    wchar_t text[64];
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text));
    EXPECT_FALSE(hwi.DetectDevice());
}

TEST(Lifecycle, AssignmentCopiesTheVersionButNeverSharesTheDevice) {
    auto device = keyboard(0x502b);
    answerVersion(*device, versionPayload("V2.5"));
    MemoryHidAttachment attach(device);
    CTavoHWI copy;
    {
        CTavoHWI hwi;
        ASSERT_TRUE(hwi.__createDev());
        // The call fills the version text before the copy is made, so assignment has text to copy.
        hwi.getHardwareVersion();
        copy = hwi;
    } // closes its device; the copy must not hold it any more
    // The source's destructor closed the device. The copy is closed too, so assignment copied the
    // text but not the open handle.
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(std::wstring(copy.getHardwareVersion()), L"V2.5"); // closed: text kept
    wchar_t text[64];
    EXPECT_FALSE(copy.ReadKeyboardVersion(text));
}

// Two keyboards of one product: the object follows the one it opened. While
// that one is away, the other (listed beside it all along) is neither
// reported present nor opened in its place; when it comes back, at its own
// path or a new one, it is.
TEST(Discovery, AnOpenObjectFollowsTheKeyboardItOpened) {
    auto opened = keyboard(0x512b);
    auto other = keyboard(0x512b);
    answerVersion(*opened, versionPayload("XLED OPENED"));
    answerVersion(*other, versionPayload("XLED OTHER"));
    auto attachOpened = std::make_unique<MemoryHidAttachment>(opened);
    MemoryHidAttachment attachOther(other);
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(opened->isOpen());
    // While the opened keyboard is present, DetectDevice reports it.
    EXPECT_TRUE(hwi.DetectDevice());

    attachOpened.reset(); // unplugged
    // DetectDevice is false even though `other`, a keyboard of the same product, is still listed:
    // an open object looks only for the keyboard it opened.
    EXPECT_FALSE(hwi.DetectDevice());
    hwi.markLinkStale();
    // reopenIfStale fails instead of opening `other` in place of the missing keyboard.
    EXPECT_FALSE(hwi.reopenIfStale());
    EXPECT_FALSE(other->isOpen());
    wchar_t text[64] = {};
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text));
    // Nothing was ever written to `other`, so the failed read did not fall through to it.
    EXPECT_EQ(other->written().size(), 0u);

    // Back as a new device, at a path not listed before.
    auto back = keyboard(0x512b);
    answerVersion(*back, versionPayload("XLED BACK"));
    MemoryHidAttachment attachBack(back);
    EXPECT_TRUE(hwi.DetectDevice());
    // A keyboard appearing at a path not listed before counts as the one that returned. It is
    // reopened and answers, and `other` is still untouched.
    ASSERT_TRUE(hwi.reopenIfStale());
    EXPECT_TRUE(back->isOpen());
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(std::wstring(text), L"XLED BACK");
    EXPECT_EQ(other->written().size(), 0u);
}

} // namespace
