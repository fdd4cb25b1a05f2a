#pragma once
// One turntable on a screen: platter, strobe dots, label, cue marks, tone
// arm and pin (or the digital look's progress fan and position marker),
// drawn from its physics object; touches scratch around the centre or drag
// the tone arm to seek. A 199-point square at the control's origin.

#include "widgets/gl/UXGLControl.h"

#include <array>
#include <cstdint>
#include <memory>

class DeckPhisic;
class DJSongCue;

class DeckView : public UXGLControl {
public:
    struct CueInfo {
        bool mReady = false;
        float mPosition = 0;
        float mDegrees = 0;
    };

    void sceneLoad() override;
    void sceneUnload();
    void sceneRender() override;

    bool hasDigitalAspect() const { return hasDigitalAspect_; }
    void setHasDigitalAspect(bool digital);
    bool fullArtwork() const { return fullArtwork_; }
    void setFullArtwork(bool full) { fullArtwork_ = full; }
    std::shared_ptr<UXGLTexture> const& textureArtwork() const { return textureArtwork_; }
    void setTextureArtwork(std::shared_ptr<UXGLTexture> texture) { textureArtwork_ = std::move(texture); }
    std::shared_ptr<DeckPhisic> const& deckPhisic() const { return deckPhisic_; }
    void setDeckPhisic(std::shared_ptr<DeckPhisic> deck) { deckPhisic_ = std::move(deck); }
    // Points in window coordinates, origin at the lower left; stored in pixels.
    void setScissorArea(platform::ui::Rect area);
    platform::ui::Rect scissorArea() const { return scissorArea_; }
    void updateCueInfo(int index, DJSongCue const* cue);
    CueInfo const& cueInfo(int index) const { return cuesInfo_.at(static_cast<std::size_t>(index)); }

    // No image or a failed load gives none.
    static std::shared_ptr<UXGLTexture> artworkTextureForImageFullMode(std::shared_ptr<Image> const& image, bool full);

    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;

    // 0 at the top, growing clockwise; the exact centre gives NaN, which
    // callers take as no step.
    double degreesFromPoint(Point p) const;
    // a - b brought into -180..180.
    static double stepBetween(double from, double to);
    // The angle in thousandths of a degree, remainder by modulo (sign kept).
    static double strobeAngle(double degrees, int modulo);
    // Alpha of the progress fan's rim vertex k (0..359) at track position p.
    static float fanAlpha(int k, double position);
    // Red of the marker's rim point at M degrees for the record angle.
    static float notchRed(double recordDegrees, double markerDegrees);

    bool isMovingArm() const { return isMovingArm_; }
    double armPositionWhileTouching() const { return armPositionWhileTouching_; }

private:
    void renderDigitalFans(double trackPosition, double recordDegrees);
    std::shared_ptr<UXGLTexture> textureDeckVinyl_, textureDeckBullets_, textureArtwork_, textureArm_, texturePin_;
    std::array<std::shared_ptr<UXGLTexture>, 4> textureCues_;
    std::array<CueInfo, 4> cuesInfo_{};
    bool fullArtwork_ = false;
    double degreesOnTouch_ = 0;
    bool isMovingArm_ = false;
    double armTouchStartReference_ = 0;
    Point armTouchStartTouch_{};
    double armPositionWhileTouching_ = 0;
    bool hasDigitalAspect_ = false;
    bool loaded_ = false;
    std::shared_ptr<DeckPhisic> deckPhisic_;
    platform::ui::Rect scissorArea_{};
};

// Registers DeckView and GLViewForDeckPhisics for layout files.
void registerDeckLayoutClasses();
