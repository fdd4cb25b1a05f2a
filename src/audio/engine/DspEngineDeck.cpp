#include "audio/engine/DspEngineDeck.h"

int DspEngineDeck::GetNumFrames() const
{
    return static_cast<int>(static_cast<std::uint32_t>(mDuration & 0xFFFFFFFFu));
}

int DspEngineDeck::GetNumChannels() const
{
    return mChannels;
}

int DspEngineDeck::GetFrames(float**, int, int, bool)
{
    return 0;
}
