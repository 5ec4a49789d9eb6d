// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's event queue locks with futexes that ThreadSanitizer cannot see, so an
// event built on a worker thread and read on the UI thread looks to it like a
// race. These calls tell it where an object changes hands: handOff() on the
// thread that built the object, after its last write there, and takeOver()
// on the receiving thread before its first access. Without ThreadSanitizer
// they are empty.
#pragma once

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace shell {

#if defined(__SANITIZE_THREAD__)
inline void handOff(const void* object) {
    __tsan_release(const_cast<void*>(object));
}
inline void takeOver(const void* object) {
    __tsan_acquire(const_cast<void*>(object));
}
#else
inline void handOff(const void*) {}
inline void takeOver(const void*) {}
#endif

} // namespace shell
