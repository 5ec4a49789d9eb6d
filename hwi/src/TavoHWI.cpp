// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/TavoHWI.h"

#include "hwi/src/areatransfer.h"
#include "hwi/src/discovery.h"
#include "hwi/src/firmware.h"
#include "hwi/src/keyarray.h"
#include "hwi/src/keyboarddefine.h"
#include "hwi/src/keytransfer.h"
#include "hwi/src/transport.h"

#include <algorithm>
#include <cstdint>

namespace {

using hwi::TransferFailure;

// Keeps why a transfer ended and passes its result on; a failure may mean a
// dead handle.
bool noted(std::atomic<bool>& stale, TransferFailure& last, TransferFailure failure) {
    last = failure;
    if (failure != TransferFailure::None)
        stale = true;
    return failure == TransferFailure::None;
}

bool noted(std::atomic<bool>& stale, TransferFailure& last, bool ok) {
    return noted(stale, last, ok ? TransferFailure::None : TransferFailure::NoAnswer);
}

// The firmware download, which reads no reply.
bool noted(std::atomic<bool>& stale, bool ok) {
    if (!ok)
        stale = true;
    return ok;
}

// A call that needs the open device found it closed.
bool closed(TransferFailure& last) {
    last = TransferFailure::NoAnswer;
    return false;
}

} // namespace

CTavoHWI::CTavoHWI() : m_util(nullptr), m_dev(nullptr), m_version{} {}

CTavoHWI::~CTavoHWI() {
    __closeDev();
}

CTavoHWI& CTavoHWI::operator=(const CTavoHWI& other) {
    if (this != &other)
        std::copy(std::begin(other.m_version), std::end(other.m_version), std::begin(m_version));
    return *this;
}

namespace {

bool listedAt(const std::vector<hwi::FoundInterface>& listed, const std::wstring& path) {
    return std::any_of(listed.begin(), listed.end(),
                       [&](const hwi::FoundInterface& f) { return f.path == path; });
}

// The keyboard that an object opened at path, of device type, with others
// listed beside it: at its path, or else a keyboard of its product at a path
// that was not listed beside it. Null when it is not listed.
const hwi::FoundInterface* followed(const std::vector<hwi::FoundInterface>& listed,
                                    const std::wstring& path, int type,
                                    const std::vector<std::wstring>& others) {
    for (const auto& f : listed)
        if (f.path == path)
            return &f;
    for (const auto& f : listed)
        if (f.type == type && std::find(others.begin(), others.end(), f.path) == others.end())
            return &f;
    return nullptr;
}

std::vector<std::wstring> othersThan(const std::vector<hwi::FoundInterface>& listed,
                                     const std::wstring& path) {
    std::vector<std::wstring> others;
    for (const auto& f : listed)
        if (f.path != path)
            others.push_back(f.path);
    return others;
}

} // namespace

bool CTavoHWI::__createDev() {
    if (m_util)
        return true;
    const auto listed = hwi::findKeyboardInterfaces();
    if (listed.empty())
        return false;
    const hwi::FoundInterface& found = listed.front();
    // The transport is kept even when the open failed: the first write then
    // fails, which callers read as "occupied".
    auto opened = platform::hidOpen(found.path);
    m_util = new CTavoUtil(opened.device.release());
    m_dev = new CTavo(m_util);
    {
        std::lock_guard lock(m_followMutex);
        m_path = found.path;
        m_type = found.type;
        m_others = othersThan(listed, m_path);
    }
    m_stale = false;
    m_downloadSent = false;
    m_linesTaken = hwi::LinesTaken::Unknown;
    return true;
}

bool CTavoHWI::__closeDev() {
    delete m_dev;
    m_dev = nullptr;
    delete m_util;
    m_util = nullptr;
    std::lock_guard lock(m_followMutex);
    m_path.clear();
    m_type = 0;
    m_others.clear();
    return true;
}

bool CTavoHWI::reopenIfStale() {
    if (!m_util)
        return __createDev();
    const auto listed = hwi::findKeyboardInterfaces();
    std::wstring path;
    {
        std::lock_guard lock(m_followMutex);
        if (listedAt(listed, m_path)) {
            // Seen at its path: whatever else is listed now is another keyboard.
            m_others = othersThan(listed, m_path);
            if (!m_stale.load())
                return true;
        }
        const hwi::FoundInterface* found = followed(listed, m_path, m_type, m_others);
        if (!found)
            return false;
        path = found->path;
    }
    // The download's handle tells what it delivered before it goes.
    firmwareLinesTaken();
    m_downloadSent = false;
    // Cleared first: a departure noticed while the new handle opens must
    // leave the mark set for the next operation.
    m_stale = false;
    // The old handle goes first: while it is open, its claim on the node
    // would refuse the new one.
    delete m_util;
    m_util = new CTavoUtil(platform::hidOpen(path).device.release());
    m_dev->util = m_util;
    {
        std::lock_guard lock(m_followMutex);
        m_path = path;
        m_others = othersThan(listed, m_path);
    }
    if (m_util->isOpen())
        return true;
    m_stale = true;
    return false;
}

void CTavoHWI::markLinkStale() {
    m_stale = true;
}

bool CTavoHWI::DetectDevice() {
    const auto listed = hwi::findKeyboardInterfaces();
    std::lock_guard lock(m_followMutex);
    if (m_path.empty())
        return !listed.empty();
    return followed(listed, m_path, m_type, m_others) != nullptr;
}

int CTavoHWI::DetectDeviceType() {
    return hwi::findKeyboardInterface().type;
}

bool CTavoHWI::ReadKeyboardVersion(wchar_t* text) {
    if (!m_util || !text)
        return closed(m_failure);
    return noted(m_stale, m_failure, m_util->readVersion(text));
}

wchar_t* CTavoHWI::getHardwareVersion() {
    if (m_util)
        noted(m_stale, m_failure, m_util->readVersion(m_version));
    return m_version;
}

namespace {

bool slotOf(int layerIndex, int key, int* slot) {
    if (layerIndex < 0 || layerIndex >= hwi::protocol::kLayerCount || key < 1 ||
        key > hwi::protocol::kKeyCount)
        return false;
    *slot = layerIndex * hwi::protocol::kKeyCount + key - 1;
    return true;
}

} // namespace

bool CTavoHWI::prepare() {
    if (!m_dev)
        return false;
    for (int slot = 0; slot < hwi::protocol::kSlotCount; ++slot)
        m_dev->setSlot(slot, nullptr);
    return true;
}

bool CTavoHWI::setKeyConfiguration(int layer, int key, int* values, int count) {
    int slot = 0;
    if (!m_dev || !slotOf(layer, key, &slot))
        return false;
    CKeyDefine* record = hwi::recordFromArray(layer + 1, key, values, count);
    if (!record)
        return false;
    m_dev->setSlot(slot, record);
    return true;
}

bool CTavoHWI::getKeyConfiguration(int layer, int key, int* values, int count) {
    int slot = 0;
    if (!m_dev || !slotOf(layer, key, &slot))
        return false;
    return hwi::arrayFromRecord(m_dev->slots[static_cast<std::size_t>(slot)], values, count) >= 0;
}

bool CTavoHWI::writeKeyConfigurationToDev(HWND progress) {
    if (!m_dev || !m_util)
        return closed(m_failure);
    return noted(m_stale, m_failure, hwi::writeKeyDefinitions(*m_util, *m_dev, progress));
}

bool CTavoHWI::readKeyDefinationFromDev(HWND progress) {
    if (!m_dev || !m_util)
        return closed(m_failure);
    return noted(m_stale, m_failure, hwi::readKeyDefinitions(*m_util, *m_dev, progress));
}

bool CTavoHWI::setKeyboardLightArea(int* values) {
    if (!m_dev || !m_util || !values)
        return closed(m_failure);
    for (std::size_t i = 0; i < m_dev->light.size(); ++i)
        m_dev->light[i] = static_cast<unsigned char>(values[i]);
    return noted(m_stale, m_failure,
                 hwi::writeLightArea(*m_util, m_dev->light.data(), m_dev->light.size()));
}

bool CTavoHWI::getKeyboardLightArea(int* values) {
    if (!m_dev || !values)
        return false;
    std::copy(m_dev->light.begin(), m_dev->light.end(), values);
    return true;
}

bool CTavoHWI::readKeyLightFromDev() {
    if (!m_dev || !m_util)
        return closed(m_failure);
    return noted(m_stale, m_failure,
                 hwi::readArea(*m_util, hwi::protocol::CMD_LIGHT_READ,
                               hwi::protocol::CMD_LIGHT_DATA, m_dev->light.data(),
                               m_dev->light.size()));
}

bool CTavoHWI::getPressCounterFromDev(int* counters) {
    if (!m_dev || !m_util || !counters)
        return closed(m_failure);
    auto& area = m_dev->counters;
    const TransferFailure received =
        hwi::readArea(*m_util, hwi::protocol::CMD_COUNTERS_READ, hwi::protocol::CMD_COUNTERS_READ,
                      area.data(), area.size());
    for (int i = 0; i < hwi::protocol::kKeyCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * 4;
        const std::uint32_t value = area[at] | area[at + 1] << 8 | area[at + 2] << 16 |
                                    static_cast<std::uint32_t>(area[at + 3]) << 24;
        counters[i] = static_cast<int>(value);
    }
    return noted(m_stale, m_failure, received);
}

bool CTavoHWI::WriteFirmwareToKeyboard(char* image, int length, HWND progress) {
    if (!m_util || !image || length <= 0)
        return false;
    const bool sent = noted(
        m_stale, hwi::downloadFirmware(*m_util, image, static_cast<std::size_t>(length), progress));
    // The keyboard restarts on its new firmware: this handle will not outlive it.
    if (sent)
        m_stale = true;
    m_downloadSent = sent;
    m_linesTaken = hwi::LinesTaken::Unknown;
    return sent;
}

hwi::LinesTaken CTavoHWI::firmwareLinesTaken() {
    if (m_downloadSent && m_util && m_linesTaken == hwi::LinesTaken::Unknown) {
        switch (m_util->delivered()) {
        case platform::Delivery::Whole:
            m_linesTaken = hwi::LinesTaken::Every;
            break;
        case platform::Delivery::CutShort:
            m_linesTaken = hwi::LinesTaken::CutShort;
            break;
        case platform::Delivery::Unknown:
            break;
        }
    }
    return m_linesTaken;
}
