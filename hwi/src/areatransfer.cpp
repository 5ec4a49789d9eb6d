// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/src/areatransfer.h"

#include "hwi/src/link.h"

#include <algorithm>
#include <vector>

using namespace hwi::protocol;

namespace hwi {

bool writeLightArea(CKeyboardUtil& link, const std::uint8_t* area, std::size_t size) {
    if (!sendReport(link, reports::command(CMD_LIGHT_BEGIN)))
        return false;
    for (std::size_t position = 0; position < size; position += kAreaPieceSize)
        if (!sendReport(link, reports::lightData(area, size, position)))
            return false;
    return sendReport(link, reports::lightEnd());
}

TransferFailure readArea(CKeyboardUtil& link, std::uint8_t request, std::uint8_t pieceCode,
                         std::uint8_t* area, std::size_t size) {
    link.discardPendingReplies();
    if (!sendReport(link, reports::command(request)))
        return TransferFailure::NoAnswer;
    std::vector<std::uint8_t> received(size);
    std::size_t position = 0;
    reports::Reply reply{};
    for (long replies = 0; replies < kMaxRepliesPerRead; ++replies) {
        if (!readReply(link, reply))
            return TransferFailure::NoAnswer;
        if (reply[1] == CMD_LIGHT_END) {
            if (position != size)
                return TransferFailure::DamagedReply;
            std::copy(received.begin(), received.end(), area);
            return TransferFailure::None;
        }
        if (reply[1] == pieceCode &&
            !reports::storePiece(reply, received.data(), received.size(), &position))
            break;
    }
    // The rest of the stream is still coming.
    link.expectLateReplies();
    return TransferFailure::DamagedReply;
}

} // namespace hwi
