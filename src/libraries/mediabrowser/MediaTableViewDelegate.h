#pragma once
// What the picker's list asks of the panel that holds it: the same three
// calls the panel forwards to the deck model.

#include "platform/media/MediaItem.h"

class MediaTableView;

class MediaTableViewDelegate {
public:
    virtual ~MediaTableViewDelegate() = default;
    // The song's known tempo; 0 or less when none is known.
    virtual float didRequestBPMForMediaItem(MediaTableView& sender, platform::media::MediaItemPtr const& item) = 0;
    virtual void didCancel(MediaTableView& sender) = 0;
    virtual void didSelect(MediaTableView& sender) = 0;
    // Whether the list hangs in a picker that has not appeared yet.
    virtual bool isPickerNotYetOpen() const { return false; }
};
