#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <optional>

#include "DesktopTypes.h"

namespace Morvane {

// Takes pictures of the root window: through shared memory (MIT-SHM) where the server
// offers it and can reach this process's memory, with XGetImage otherwise. One connection,
// used by one thread at a time.
class CScreenCapture {
public:
    explicit CScreenCapture(Display* display);
    ~CScreenCapture();
    CScreenCapture(const CScreenCapture&) = delete;
    CScreenCapture& operator=(const CScreenCapture&) = delete;

    // `region` clipped to the screen; empty when nothing of it is on the screen.
    std::optional<Picture> Grab(ScreenRect region);
    bool UsesSharedMemory() const { return sharedMemory_; }

private:
    // Null when shared memory fails for this capture; it is given up for good only when
    // the server cannot attach the segment.
    XImage* GrabShared(const ScreenRect& region);
    bool AttachSegment(std::size_t bytes);
    void DetachSegment();

    Display* display_;
    Window root_;
    bool sharedMemory_ = false;
    XShmSegmentInfo segment_ {};
    std::size_t segmentBytes_ = 0;
};

// An XImage of the root window's visual as 0xFFRRGGBB pixels.
Picture PictureOfImage(XImage& image);

}  // namespace Morvane
