#pragma once

#include <cstdint>
#include <string>

namespace velbrook {

// What a shuffle of the card tells its front end: the message loop, and each
// song in its new place, in the new order.
class ShuffleView {
public:
    virtual ~ShuffleView() = default;
    // Lets the window handle pending clicks and repaints; Stop arrives here.
    virtual void Yield() = 0;
    // The card's folders are being read.
    virtual void ListingCard() {}
    // The songs found to put in a new order.
    virtual void SongsFound(std::int64_t /*count*/) {}
    // A song is back in its folder, after the ones placed before it.
    virtual void SongPlaced(const std::string& /*path*/) {}
};

}  // namespace velbrook
