#pragma once
// The music-library picker panel and the delegate it reports to (the deck
// model). The music-library model holds the picked song's position when
// didSelect arrives.

#include "model/services/PanelService.h"
#include "platform/media/MediaItem.h"

class MediaPickerPanel;

class MediaSelectorDelegate {
public:
    virtual ~MediaSelectorDelegate() = default;
    virtual void didSelect(MediaPickerPanel& sender) = 0;
    virtual void didCancel(MediaPickerPanel& sender) = 0;
    // The song's known tempo; 0 when none is known.
    virtual float didRequestBPMForMediaItem(MediaPickerPanel& sender, const platform::media::MediaItemPtr& item) = 0;
};

class MediaPickerPanel : public ModalPanel {
public:
    static constexpr const char* kClassName = "MediaSelector";
    // Not owned.
    virtual void setDelegate(MediaSelectorDelegate* delegate) = 0;
    virtual MediaSelectorDelegate* delegate() const = 0;
};
