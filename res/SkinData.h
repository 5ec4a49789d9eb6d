// SPDX-License-Identifier: GPL-3.0-or-later
// The images compiled into the skin library, by bitmap ID and the device
// pixel ratio they were drawn at, coded as runs (SkinRuns.h).
#pragma once

namespace vantacorvres {

struct SkinBlob {
    int id;
    int scale;
    const unsigned char* data;
    unsigned long size;
};

extern const SkinBlob kSkinBlobs[];
extern const int kSkinBlobCount;

} // namespace vantacorvres
