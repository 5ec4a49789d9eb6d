// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DeviceGuard.h"

#include <utility>

// Only one caller can change the flag from false to true. A caller that finds it already true gets
// false at once, without waiting. Acquire on success pairs with the release in endDeviceOperation,
// so the next holder sees what the last operation wrote.
bool CTavoModel::tryBeginDeviceOperation() {
    bool expected = false;
    return deviceOperationRunning_.compare_exchange_strong(
        expected, true, std::memory_order_acquire, std::memory_order_relaxed);
}

void CTavoModel::endDeviceOperation() {
    deviceOperationRunning_.store(false, std::memory_order_release);
}

bool CTavoModel::deviceOperationRunning() const {
    return deviceOperationRunning_.load(std::memory_order_acquire);
}

// A refused guard holds null, so destroying it cannot end a claim that another guard holds.
DeviceOperationGuard::DeviceOperationGuard(CTavoModel& model)
    : model_(model.tryBeginDeviceOperation() ? &model : nullptr) {}

DeviceOperationGuard::~DeviceOperationGuard() {
    release();
}

DeviceOperationGuard::DeviceOperationGuard(DeviceOperationGuard&& other) noexcept
    : model_(std::exchange(other.model_, nullptr)) {}

// The current claim is ended before taking the other's. Otherwise it would never be released.
DeviceOperationGuard& DeviceOperationGuard::operator=(DeviceOperationGuard&& other) noexcept {
    if (this != &other) {
        release();
        model_ = std::exchange(other.model_, nullptr);
    }
    return *this;
}

void DeviceOperationGuard::release() {
    // Setting the pointer to null before ending the claim makes a second release, or the
    // destructor after release, do nothing.
    if (model_)
        std::exchange(model_, nullptr)->endDeviceOperation();
}
